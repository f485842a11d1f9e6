# Removes each file that install_manifest.txt lists, then the program's own folders left empty
# (cmake -D MANIFEST=<file> -P uninstall.cmake).
if(NOT EXISTS "${MANIFEST}")
  message(FATAL_ERROR "kuimaru: nothing to uninstall: ${MANIFEST} does not exist (install first)")
endif()
file(STRINGS "${MANIFEST}" installed ENCODING UTF-8)
foreach(file IN LISTS installed)
  if(EXISTS "${file}" OR IS_SYMLINK "${file}")
    message(STATUS "Removing ${file}")
    file(REMOVE "${file}")
  endif()
endforeach()

# The program's own folders (lib/kuimaru, share/doc/kuimaru) go too, once nothing is left in
# them; the folders it shares with other programs (bin, share/applications, ...) stay.
foreach(file IN LISTS installed)
  get_filename_component(folder "${file}" DIRECTORY)
  get_filename_component(name "${folder}" NAME)
  if(name STREQUAL "kuimaru" AND IS_DIRECTORY "${folder}" AND NOT IS_SYMLINK "${folder}")
    file(GLOB left LIST_DIRECTORIES true "${folder}/*" "${folder}/.*")
    if(NOT left)
      message(STATUS "Removing the empty folder ${folder}")
      file(REMOVE_RECURSE "${folder}")
    endif()
  endif()
endforeach()
