# Helpers that keep every layer's CMake file short and its dependencies visible.

set(VLX_WARNINGS -Wall -Wextra -Wno-unused-parameter)

if(VLX_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# gold links the large test programs in about two thirds of the CPU time of the default linker;
# clang's sanitizer runtime wants lld (gold warns on every program).
include(CheckLinkerFlag)
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  check_linker_flag(CXX -fuse-ld=lld VLX_HAVE_LLD)
  if(VLX_HAVE_LLD)
    add_link_options(-fuse-ld=lld)
  endif()
else()
  check_linker_flag(CXX -fuse-ld=gold VLX_HAVE_GOLD)
  if(VLX_HAVE_GOLD)
    add_link_options(-fuse-ld=gold)
  endif()
endif()

# vlx_sanitizer_defaults(<target>): the sanitizer runtime's defaults of our programs.
function(vlx_sanitizer_defaults target)
  if(VLX_SANITIZE)
    target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/sanitizer_defaults.cpp)
  endif()
endfunction()

# Keep Qt from turning on implicit conversions we never want.
add_compile_definitions(QT_NO_CAST_FROM_BYTEARRAY QT_NO_URL_CAST_FROM_STRING QT_NO_KEYWORDS)

# vlx_record_layer(<target> <kind> <sources> <depends> [<door>]): one line of the map the layer check
# reads (tests/tools/layer_check); kind is "layer" for a library others link, else "program"; door
# the patterns of the only headers other layers may include (none: any); vlx_write_layer_map writes
# the map once every folder is added.
function(vlx_record_layer target kind sources depends)
  set(files)
  foreach(source ${sources})
    get_filename_component(source ${source} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    list(APPEND files ${source})
  endforeach()
  string(JOIN "," files ${files})
  string(JOIN "," deps ${depends})
  set(door)
  if(ARGC GREATER 4)
    string(JOIN "," door ${ARGV4})
  endif()
  set_property(GLOBAL APPEND PROPERTY VLX_LAYER_MAP
    "${target}\t${kind}\t${CMAKE_CURRENT_SOURCE_DIR}\t${deps}\t${files}\t${door}")
endfunction()

function(vlx_write_layer_map)
  get_property(lines GLOBAL PROPERTY VLX_LAYER_MAP)
  string(JOIN "\n" text ${lines})
  file(WRITE ${CMAKE_BINARY_DIR}/vlx_layers.tsv "${text}\n")
endfunction()

# Unity builds: the sources of one folder of a target are compiled together, a few at a time, so
# the headers they share are parsed once per batch. Names local to a source file (an anonymous
# namespace, static) must therefore be unique within its folder; a source that cannot be batched
# opts out with set_source_files_properties(<file> PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON).
option(VLX_UNITY "Compile the sources of a folder in batches" ON)
set(VLX_UNITY_BATCH_SIZE 8 CACHE STRING "Sources of one folder compiled together")

# vlx_use_unity(<target> <sources>): one batch per VLX_UNITY_BATCH_SIZE sources of each folder.
function(vlx_use_unity target sources)
  if(NOT VLX_UNITY)
    return()
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
  # A batched source counts as a header, where a class with a file-local member type would warn.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
  foreach(source ${sources})
    if(NOT source MATCHES "\\.cpp$")
      continue()
    endif()
    get_filename_component(folder ${source} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    get_filename_component(folder ${folder} DIRECTORY)
    file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${folder})
    string(MAKE_C_IDENTIFIER "f_${folder}" key)
    if(NOT DEFINED count_${key})
      set(count_${key} 0)
    endif()
    math(EXPR batch "${count_${key}} / ${VLX_UNITY_BATCH_SIZE}")
    math(EXPR count_${key} "${count_${key}} + 1")
    set_property(SOURCE ${source} TARGET_DIRECTORY ${target} PROPERTY UNITY_GROUP "${key}_${batch}")
  endforeach()
endfunction()

# Precompiled headers: the Qt and standard headers most sources include, parsed once for the
# layers and once more with GoogleTest for the tests; every library and test program reuses one
# of the two (their flags match: Qt Core's definitions, the sanitizers; a target's own extra
# definitions do not touch these headers). With clang the templates are instantiated in the
# header too. g++ gains too little from them to pay for making them.
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  set(vlx_pch_default ON)
else()
  set(vlx_pch_default OFF)
endif()
option(VLX_PCH "Precompile the Qt and standard headers most sources include" ${vlx_pch_default})
set(VLX_PCH_HEADERS <QString> <QStringList> <QByteArray> <QList> <QHash> <QSet> <QFile> <QDir>
  <QFileInfo> <QDateTime> <QVariant> <memory> <vector> <functional> <algorithm> <optional> <map>
  <string> <cstdint> <cmath>)

# vlx_add_pch(<target> <sources target> <headers>): the target that makes one of the headers.
function(vlx_add_pch target sources_target)
  add_library(${target} OBJECT ${PROJECT_SOURCE_DIR}/cmake/pch_source.cpp)
  target_link_libraries(${target} PRIVATE ${sources_target})
  target_compile_options(${target} PRIVATE ${VLX_WARNINGS})
  # No time stamp in the header, so that ccache can serve its users.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    target_compile_options(${target} PRIVATE -Xclang -fno-pch-timestamp)
  endif()
  target_precompile_headers(${target} PRIVATE ${ARGN})
endfunction()

# vlx_use_pch(<target> <pch target>)
function(vlx_use_pch target pch)
  if(VLX_PCH)
    target_precompile_headers(${target} REUSE_FROM ${pch})
  endif()
endfunction()

# vlx_add_layer(<target> [SOURCES ...] [DEPENDS ...] [DOOR ...])
# One static library per layer; a layer without sources yet is an INTERFACE library. DOOR: the only
# headers (patterns relative to the folder) that other layers may include; the layer check holds
# them to it.
function(vlx_add_layer target)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS;DOOR" ${ARGN})
  if(ARG_SOURCES)
    add_library(${target} STATIC ${ARG_SOURCES})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
    target_compile_options(${target} PRIVATE ${VLX_WARNINGS})
    target_link_libraries(${target} PUBLIC ${ARG_DEPENDS})
    vlx_use_unity(${target} "${ARG_SOURCES}")
    vlx_use_pch(${target} vlx_pch)
    if(VLX_LIBFUZZER AND target IN_LIST VLX_FUZZ_UNTRACED)
      target_compile_options(${target} PRIVATE -fno-sanitize-coverage=trace-cmp)
    endif()
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} INTERFACE ${ARG_DEPENDS})
  endif()
  vlx_record_layer(${target} layer "${ARG_SOURCES}" "${ARG_DEPENDS}" "${ARG_DOOR}")
endfunction()

# vlx_add_test(<name> SOURCES ... DEPENDS ... [LABELS quick|full] [SHARDS n])
# One GoogleTest executable, registered with CTest as one test. "quick" (the default) is what a
# developer runs while iterating (ctest -L quick); "full" marks whole-program, socket, TLS and
# crash tests. CI runs both. A program whose cases take long alone registers SHARDS tests,
# <name>_1 .. <name>_n, each running every n-th case (GoogleTest's sharding), so that ctest -j
# runs them side by side.
function(vlx_add_test name)
  cmake_parse_arguments(ARG "" "SHARDS" "SOURCES;DEPENDS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  vlx_sanitizer_defaults(${name})
  target_link_libraries(${name} PRIVATE ${ARG_DEPENDS} Qt6::Core GTest::gtest GTest::gtest_main)
  target_compile_options(${name} PRIVATE ${VLX_WARNINGS} -include ${PROJECT_SOURCE_DIR}/tests/support/printers.h)
  vlx_use_unity(${name} "${ARG_SOURCES}")
  vlx_use_pch(${name} vlx_test_pch)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  if(NOT ARG_LABELS)
    set(ARG_LABELS quick)
  endif()
  # One test per program: a program runs all its cases in one process (its output names each
  # case), which spares a process start per case.
  if(ARG_SHARDS)
    foreach(shard RANGE 1 ${ARG_SHARDS})
      math(EXPR index "${shard} - 1")
      add_test(NAME ${name}_${shard} COMMAND ${name} --gtest_color=no)
      set_tests_properties(${name}_${shard} PROPERTIES LABELS "${ARG_LABELS}"
        ENVIRONMENT "GTEST_TOTAL_SHARDS=${ARG_SHARDS};GTEST_SHARD_INDEX=${index}")
    endforeach()
  else()
    add_test(NAME ${name} COMMAND ${name} --gtest_color=no)
    set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}")
  endif()
  vlx_record_layer(${name} program "${ARG_SOURCES}" "${ARG_DEPENDS}")
endfunction()

# vlx_add_module(<name> SOURCES ... DEPENDS ... LAYER <layer>): a module of our own, <name>.so,
# that <layer> loads at first use (platform/rtl/modules.h). It lands in bin/ beside the programs and
# is copied beside the test and benchmark programs, since each looks for it in its own folder.
function(vlx_add_module name)
  cmake_parse_arguments(ARG "" "LAYER" "SOURCES;DEPENDS" ${ARGN})
  add_library(${name} MODULE ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPENDS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${VLX_WARNINGS})
  # clang puts the sanitizer runtime into the program that loads the module, not into the module.
  if(NOT (VLX_SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang"))
    target_link_options(${name} PRIVATE -Wl,--no-undefined)
  endif()
  set_target_properties(${name} PROPERTIES PREFIX "" CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  foreach(kind TESTS BENCH)
    if(VLX_${kind})
      string(TOLOWER ${kind} folder)
      add_custom_command(TARGET ${name} POST_BUILD
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/${folder}
        COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:${name}> ${CMAKE_BINARY_DIR}/${folder}/)
    endif()
  endforeach()
  vlx_record_layer(${name} program "${ARG_SOURCES}" "${ARG_LAYER}")
  # Whatever links the layer finds the module built.
  add_dependencies(${ARG_LAYER} ${name})
endfunction()

# vlx_add_layer_module(<name> LAYER <layer> SOURCES ... DEPENDS ... [USES ...]): the layer <layer>
# whole as a module, <name>.so in bin/, over the code of the program that opens it
# (vlx_open_layer_module): the module links the layer's own objects and DEPENDS (the libraries only
# it brings), never the layers below, whose symbols the program exports, so a process has one copy
# of them (singletons, services, registries). SOURCES hold the module's entry, compiled with the
# layer's include folders; USES names the layers of the headers it includes beyond <layer>'s (the
# program's, for the entry's table).
function(vlx_add_layer_module name)
  cmake_parse_arguments(ARG "" "LAYER" "SOURCES;DEPENDS;USES" ${ARGN})
  add_library(${name}_entry OBJECT ${ARG_SOURCES})
  target_link_libraries(${name}_entry PRIVATE ${ARG_LAYER})
  target_compile_options(${name}_entry PRIVATE ${VLX_WARNINGS})
  add_library(${name} MODULE $<TARGET_OBJECTS:${name}_entry>)
  target_link_libraries(${name} PRIVATE -Wl,--whole-archive $<TARGET_FILE:${ARG_LAYER}> -Wl,--no-whole-archive
    ${ARG_DEPENDS})
  add_dependencies(${name} ${ARG_LAYER})
  set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS $<TARGET_FILE:${ARG_LAYER}>)
  # Default visibility: the module's copies of inline code bind to the program's.
  set_target_properties(${name} PROPERTIES PREFIX "")
  vlx_record_layer(${name} program "${ARG_SOURCES}" "${ARG_LAYER};${ARG_USES}")
endfunction()

# vlx_open_layer_module(<program> <module>): the program keeps and exports every symbol the module
# of vlx_add_layer_module takes from it (cmake/ModuleSymbols.cmake lists them from the built
# module); it relinks when that list changes.
function(vlx_open_layer_module program module)
  set(base ${CMAKE_CURRENT_BINARY_DIR}/${module})
  add_custom_command(OUTPUT ${base}_symbols.stamp BYPRODUCTS ${base}_imports.ld ${base}_exports.list
    COMMAND ${CMAKE_COMMAND} -DNM=${CMAKE_NM} -DMODULE=$<TARGET_FILE:${module}> -DIMPORTS=${base}_imports.ld
            -DEXPORTS=${base}_exports.list -P ${PROJECT_SOURCE_DIR}/cmake/ModuleSymbols.cmake
    COMMAND ${CMAKE_COMMAND} -E touch ${base}_symbols.stamp
    DEPENDS ${module} ${PROJECT_SOURCE_DIR}/cmake/ModuleSymbols.cmake
    COMMENT "Listing the symbols ${module} takes from ${program}")
  add_custom_target(${module}_symbols DEPENDS ${base}_symbols.stamp)
  add_dependencies(${program} ${module}_symbols)
  target_link_options(${program} PRIVATE ${base}_imports.ld LINKER:--dynamic-list=${base}_exports.list)
  set_property(TARGET ${program} APPEND PROPERTY LINK_DEPENDS ${base}_imports.ld ${base}_exports.list)
endfunction()

# vlx_add_bench(<name> SOURCES ... DEPENDS ...): a Google Benchmark executable in build/bench/.
function(vlx_add_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${VLX_WARNINGS})
  target_link_libraries(${name} PRIVATE ${ARG_DEPENDS} Qt6::Core benchmark::benchmark)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()

# vlx_add_test_tool(<name> SOURCES ... DEPENDS ...): a program tests and scripts run, kept in
# tests/tools/<name>/. It lands in build/<kind>/bin/ beside vlx6 and is never installed.
function(vlx_add_test_tool name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  vlx_sanitizer_defaults(${name})
  target_compile_options(${name} PRIVATE ${VLX_WARNINGS})
  target_link_libraries(${name} PRIVATE ${ARG_DEPENDS} Qt6::Core)
  vlx_use_pch(${name} vlx_pch)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
  vlx_record_layer(${name} program "${ARG_SOURCES}" "${ARG_DEPENDS}")
endfunction()

option(VLX_LIBFUZZER "Build the fuzz targets for libFuzzer (needs clang) instead of the corpus replayer" OFF)
if(VLX_LIBFUZZER)
  # The libraries get the fuzzer's coverage too, so that it follows the branches of the code under test.
  # Optimised (assertions stay on): unoptimised code runs several times fewer inputs a second, -O1
  # about a twentieth fewer than -O2.
  add_compile_options(-fsanitize=fuzzer-no-link -O2)
  # The document model keeps its branch coverage but not the tracing of its comparisons, which guide
  # the fuzzer to the constants a reader compares its input with: the model compares sizes and
  # indexes, not input, and the tracing of its loops cost the HTML import a tenth of its inputs.
  set(VLX_FUZZ_UNTRACED vlx_document_model)
endif()

# vlx_add_fuzz_target(<reader> DEPENDS ...): tests/fuzz/<reader>_fuzzer.cpp defines
# LLVMFuzzerTestOneInput. With g++ it is linked to a small runner that replays every file of
# tests/fuzz/corpus/<reader>/ under CTest; with VLX_LIBFUZZER it is a libFuzzer program.
function(vlx_add_fuzz_target reader)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  set(dir ${PROJECT_SOURCE_DIR}/tests/fuzz)
  set(name fuzz_${reader})
  if(VLX_LIBFUZZER)
    add_executable(${name} ${dir}/${reader}_fuzzer.cpp)
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  else()
    # One runner object for every target.
    if(NOT TARGET vlx_fuzz_replay)
      add_library(vlx_fuzz_replay OBJECT ${dir}/replay_main.cpp)
      target_compile_options(vlx_fuzz_replay PRIVATE ${VLX_WARNINGS})
    endif()
    add_executable(${name} ${dir}/${reader}_fuzzer.cpp $<TARGET_OBJECTS:vlx_fuzz_replay>)
    vlx_use_pch(${name} vlx_pch)
  endif()
  vlx_sanitizer_defaults(${name})
  target_compile_options(${name} PRIVATE ${VLX_WARNINGS})
  target_link_libraries(${name} PRIVATE ${ARG_DEPENDS} Qt6::Core)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  vlx_record_layer(${name} program "${dir}/${reader}_fuzzer.cpp" "${ARG_DEPENDS}")
  if(NOT VLX_LIBFUZZER)
    add_test(NAME ${name} COMMAND ${name} ${dir}/corpus/${reader})
    set_tests_properties(${name} PROPERTIES LABELS quick)
  endif()
endfunction()
