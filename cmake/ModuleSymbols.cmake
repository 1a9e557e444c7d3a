# cmake -DNM=<nm> -DMODULE=<module.so> -DIMPORTS=<file.ld> -DEXPORTS=<file.list> -P ModuleSymbols.cmake
# cmake -DNM=<nm> -DMODULE=<module.so> -DPROGRAM=<program> -P ModuleSymbols.cmake
# The symbols a module built over its program's code shares with the program (vlx_add_layer_module):
# IMPORTS, a linker script of EXTERN names, makes the program keep every symbol the module takes
# from it; EXPORTS, a dynamic list, exports those and every weak or unique symbol the module
# defines (its copies of inline functions, their statics, vtables), so the module binds to the
# program's one copy. Symbols with a version come from the system's shared libraries and are left
# out. Each file is written only when it changes, so the program relinks only then. With PROGRAM
# it checks instead that the program exports every symbol the module takes from it, naming those
# it lacks.
execute_process(COMMAND ${NM} -D --format=posix ${MODULE} OUTPUT_VARIABLE table RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${NM} could not read ${MODULE}")
endif()
string(REPLACE "\n" ";" lines "${table}")
set(imports)
set(exports)
foreach(line ${lines})
  if(NOT line MATCHES "^([^ @]+) ([A-Za-z])")
    continue()
  endif()
  set(symbol ${CMAKE_MATCH_1})
  set(kind ${CMAKE_MATCH_2})
  if(kind STREQUAL "U")
    list(APPEND imports ${symbol})
  elseif(NOT kind MATCHES "^[WVu]$")
    continue()  # the module's own code, or a weak reference
  endif()
  list(APPEND exports ${symbol})
endforeach()
list(SORT imports)
list(SORT exports)

if(DEFINED PROGRAM)
  execute_process(COMMAND ${NM} -D --defined-only --format=posix ${PROGRAM} OUTPUT_VARIABLE table RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "${NM} could not read ${PROGRAM}")
  endif()
  string(REGEX MATCHALL "(^|\n)[^ @\n]+" defined "${table}")
  list(TRANSFORM defined STRIP)
  set(missing ${imports})
  list(REMOVE_ITEM missing ${defined})
  if(missing)
    list(JOIN missing "\n  " missing)
    message(FATAL_ERROR "${PROGRAM} does not export what ${MODULE} takes from it:\n  ${missing}")
  endif()
  return()
endif()
list(JOIN imports "\n  " imports)
list(JOIN exports ";\n  " exports)

function(write_if_changed path text)
  if(EXISTS ${path})
    file(READ ${path} old)
    if(old STREQUAL text)
      return()
    endif()
  endif()
  file(WRITE ${path} "${text}")
endfunction()
write_if_changed(${IMPORTS} "EXTERN(\n  ${imports}\n)\n")
write_if_changed(${EXPORTS} "{\n  ${exports};\n};\n")
