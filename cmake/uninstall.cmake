# Removes each file that install_manifest.txt lists, but only under the prefix that the install
# used, as PREFIX_RECORD names it (cmake -D MANIFEST=<file> -D PREFIX_RECORD=<file> -P
# uninstall.cmake), then the program's own folders left empty. A listed file's ".." are resolved
# first, and it is removed only where it is reached from the prefix through real folders, never
# through a symbolic link: a manifest that someone changed, or a link planted in the prefix,
# cannot make it remove anything else. What is left alone is named, and the uninstall then fails.
foreach(record IN ITEMS MANIFEST PREFIX_RECORD)
  if(NOT EXISTS "${${record}}")
    message(FATAL_ERROR
      "kuimaru: nothing to uninstall: ${${record}} does not exist (install first)")
  endif()
endforeach()
file(READ "${PREFIX_RECORD}" prefix)
cmake_path(SET prefix NORMALIZE "${prefix}")
cmake_path(IS_ABSOLUTE prefix prefix_is_absolute)
if(NOT prefix_is_absolute)
  message(FATAL_ERROR "kuimaru: the install prefix \"${prefix}\" in ${PREFIX_RECORD} is not absolute")
endif()

file(STRINGS "${MANIFEST}" installed ENCODING UTF-8)
set(left_alone 0)
set(removed)
foreach(listed IN LISTS installed)
  cmake_path(SET file NORMALIZE "${listed}")
  cmake_path(IS_PREFIX prefix "${file}" NORMALIZE under_prefix)
  set(reason "")
  if(file STREQUAL prefix OR file STREQUAL "${prefix}/")
    set(reason "it is the install prefix itself")
  elseif(NOT under_prefix)
    set(reason "it lies outside the install prefix ${prefix}")
  else()
    cmake_path(GET file PARENT_PATH folder)
    while(NOT folder STREQUAL prefix AND NOT folder STREQUAL "${prefix}/")
      if(IS_SYMLINK "${folder}")
        set(reason "it is reached through the symbolic link ${folder}")
        break()
      endif()
      cmake_path(GET folder PARENT_PATH folder)
    endwhile()
  endif()
  if(reason)
    message(NOTICE "kuimaru: left alone: ${listed}: ${reason}")
    math(EXPR left_alone "${left_alone} + 1")
  elseif(EXISTS "${file}" OR IS_SYMLINK "${file}")
    message(STATUS "Removing ${file}")
    file(REMOVE "${file}")
    list(APPEND removed "${file}")
  endif()
endforeach()

# The program's own folders (lib/kuimaru, share/doc/kuimaru) of the files removed go too, once
# nothing is left in them; the folders it shares with other programs (bin, share/applications,
# ...) stay.
foreach(file IN LISTS removed)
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

if(left_alone GREATER 0)
  message(FATAL_ERROR "kuimaru: ${left_alone} listed file(s) left alone")
endif()
