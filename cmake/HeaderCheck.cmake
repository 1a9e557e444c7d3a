# Every public header compiles on its own: one generated source per header that includes only
# it, in an object library outside the default build. The CTest test "header_check" builds it;
# ninja and ccache recompile only what changed since the last check; .ci/header-check builds the
# objects of the headers a change touches. Private headers (*_p.h) and the templates (whose
# script names may end in ".h") are left out.
set(vlx_header_sources)
file(GLOB vlx_top_folders LIST_DIRECTORIES true ${PROJECT_SOURCE_DIR}/*)
foreach(folder ${vlx_top_folders})
  get_filename_component(name ${folder} NAME)
  if(NOT IS_DIRECTORY ${folder} OR NOT EXISTS ${folder}/CMakeLists.txt OR name MATCHES "^(tests|bench|build|cmake|templates)$")
    continue()
  endif()
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR} ${folder}/*.h)
  foreach(header ${headers})
    if(header MATCHES "_p\\.h$")
      continue()
    endif()
    string(MAKE_C_IDENTIFIER ${header} id)
    set(source ${CMAKE_BINARY_DIR}/header_check/${id}.cpp)
    set(text "#include \"${header}\"\n")
    if(EXISTS ${source})
      file(READ ${source} old)
    endif()
    if(NOT EXISTS ${source} OR NOT old STREQUAL text)
      file(WRITE ${source} "${text}")
    endif()
    list(APPEND vlx_header_sources ${source})
  endforeach()
endforeach()
add_library(vlx_header_check OBJECT EXCLUDE_FROM_ALL ${vlx_header_sources})
# Parsing is the check: each source stays alone (never in a unity batch), and
# without sanitizers or debug information its object costs no more than the parse. A real object
# lets ninja and ccache skip a header that did not change.
set_target_properties(vlx_header_check PROPERTIES UNITY_BUILD OFF COMPILE_OPTIONS "${VLX_WARNINGS};-g0")
# The top layers bring every include folder, definition and Qt module the headers may use (the
# window layer is no longer below the shell: it is its module).
target_link_libraries(vlx_header_check PRIVATE vlx_shell vlx_ui vlx_server)
add_test(NAME header_check
  COMMAND ${CMAKE_COMMAND} --build ${CMAKE_BINARY_DIR} --target vlx_header_check -- -j2)
set_tests_properties(header_check PROPERTIES LABELS full)
