# Makes the import library of a DLL whose exports carry plain names (--kill-at) for clients
# that call them with the standard calling convention: their objects refer to _Name@N, which
# the linker's own import library (plain names only) does not have. The decorated names come
# from the DLL's symbol table, the names and ordinals from the export list; dlltool -k makes
# each _Name@N import the plain name.
#   cmake -DNM=... -DDLLTOOL=... -DDLL=... -DEXPORTS=...def -DOUTPUT=... -P StdcallImportLibrary.cmake
execute_process(COMMAND ${NM} -g ${DLL} OUTPUT_VARIABLE symbols RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${NM} could not read ${DLL}")
endif()
get_filename_component(dll_name ${DLL} NAME)
file(STRINGS ${EXPORTS} export_lines REGEX "^[ \t]+[A-Za-z_][A-Za-z0-9_]*[ \t]+@[0-9]+")
set(decorated "LIBRARY ${dll_name}\nEXPORTS\n")
foreach(line ${export_lines})
  string(REGEX REPLACE "^[ \t]+([A-Za-z_][A-Za-z0-9_]*)[ \t]+@([0-9]+).*" "\\1;\\2" entry "${line}")
  list(GET entry 0 name)
  list(GET entry 1 ordinal)
  if(NOT symbols MATCHES " T _${name}(@[0-9]+)\n")
    message(FATAL_ERROR "${DLL} has no standard-call symbol for ${name}")
  endif()
  string(APPEND decorated "  ${name}${CMAKE_MATCH_1} @${ordinal}\n")
endforeach()
file(WRITE ${OUTPUT}.def "${decorated}")
# dlltool names the library's own symbols and members after the output path as given: it runs
# in the output's folder with the bare file name, so that no build path ends up in them.
get_filename_component(output_folder ${OUTPUT} DIRECTORY)
get_filename_component(output_name ${OUTPUT} NAME)
execute_process(COMMAND ${DLLTOOL} -d ${output_name}.def -D ${dll_name} -k -l ${output_name}
                WORKING_DIRECTORY ${output_folder} RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${DLLTOOL} could not make ${OUTPUT}")
endif()
