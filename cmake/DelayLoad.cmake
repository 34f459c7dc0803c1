# System DLLs that the window needs only for some commands (the file dialog, the webmail sockets,
# protected passwords, the URL cache, late-bound shell objects, the About box's version text) are
# loaded at their first call, not at start: Wine and Windows map each imported DLL, and what it
# imports, before WinMain. Delay-load import libraries are made by dlltool from cmake/delayload/*.def
# (the functions the program calls, stdcall sizes for the 32-bit names); MinGW's libdelayimp
# loads them. A function left out of its .def is imported the usual way and brings its DLL back
# at start: the dist_imports test tells.
find_program(KELVARO_DLLTOOL NAMES ${TOOLCHAIN_PREFIX}-dlltool REQUIRED)
set(KELVARO_DELAYLOAD_LIBS)
file(GLOB kelvaro_delay_defs ${CMAKE_SOURCE_DIR}/cmake/delayload/*.def)
foreach(def IN LISTS kelvaro_delay_defs)
  get_filename_component(name ${def} NAME_WE)
  set(lib ${CMAKE_BINARY_DIR}/delayload/lib${name}_delay.a)
  set(arch_def ${CMAKE_BINARY_DIR}/delayload/${name}.def)
  file(READ ${def} text)
  if(CMAKE_SYSTEM_PROCESSOR STREQUAL "x86_64")
    string(REGEX REPLACE "@[0-9]+" "" text "${text}") # no stdcall decoration in 64-bit names
    set(kill_at)
  else()
    set(kill_at --kill-at) # imported by the undecorated name the DLL exports
  endif()
  file(WRITE ${arch_def} "${text}")
  execute_process(COMMAND ${KELVARO_DLLTOOL} ${kill_at} --input-def ${arch_def} --output-delaylib ${lib}
                  RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "dlltool could not make ${lib}")
  endif()
  list(APPEND KELVARO_DELAYLOAD_LIBS ${lib})
endforeach()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${kelvaro_delay_defs})
list(APPEND KELVARO_DELAYLOAD_LIBS delayimp)
