# Where `cmake --install` and the packages put the program and what comes with it.
include(GNUInstallDirs)
include(${CMAKE_CURRENT_LIST_DIR}/copyright.cmake)

set(source_root ${CMAKE_CURRENT_LIST_DIR}/..)

if(WIN32)
  # One folder holds the program, its user's guide and its licences; KAZEMIRO.exe goes beside
  # them. The guide is a text file as Windows' own are: UTF-8 with its byte order mark (which
  # the installer's page and older editors need to read it as UTF-8) and CR LF line ends.
  set(KUIMARU_GUIDE ${CMAKE_BINARY_DIR}/generated/README.txt)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source_root}/packaging/guide.txt)
  file(READ ${source_root}/packaging/guide.txt guide)
  string(REPLACE "\n" "\r\n" guide "${guide}")
  string(ASCII 239 187 191 byte_order_mark)
  file(WRITE ${KUIMARU_GUIDE} "${byte_order_mark}${guide}")
  install(TARGETS kuimaru RUNTIME DESTINATION .)
  install(FILES ${KUIMARU_GUIDE} DESTINATION .)
  install(FILES ${source_root}/LICENSE DESTINATION . RENAME LICENSE.txt)
  install(FILES ${source_root}/LICENSE.unifont DESTINATION . RENAME LICENSE-unifont.txt)
  set(installed_program "\${CMAKE_INSTALL_PREFIX}/$<TARGET_FILE_NAME:kuimaru>")
else()
  install(TARGETS kuimaru RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  set(installed_program "\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:kuimaru>")
  # The window's module, where the program looks for it: lib/kuimaru/ beside its bin/. The
  # folder is the program's own, so it is not the multiarch library folder.
  install(TARGETS kuimaru_window_module LIBRARY DESTINATION lib/kuimaru)
  set(installed_window_module
      "\${CMAKE_INSTALL_PREFIX}/lib/kuimaru/$<TARGET_FILE_NAME:kuimaru_window_module>")

  # The menu entry names the installed program by its absolute path, so that it starts
  # whether or not the prefix is on the session's PATH. The path is the final one
  # (the prefix without DESTDIR), which is where a package puts the program.
  set(entry ${CMAKE_BINARY_DIR}/generated/kuimaru.desktop)
  install(CODE "set(KUIMARU_PROGRAM \"${installed_program}\")
                set(KUIMARU_ENTRY_SOURCE \"${source_root}/packaging/kuimaru.desktop\")
                set(KUIMARU_ENTRY \"${entry}\")
                include(\"${CMAKE_CURRENT_LIST_DIR}/desktop_entry.cmake\")")
  install(FILES ${entry} DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

  # The icons are part of what installing needs, so building the program draws them.
  add_dependencies(kuimaru kuimaru_icons)
  foreach(size IN LISTS KUIMARU_ICON_SIZES)
    install(FILES ${KUIMARU_ICON_DIR}/kuimaru-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            RENAME kuimaru.png)
  endforeach()

  # Both licences, the program's and the embedded glyphs', and the release history, in the
  # form distributions read.
  kuimaru_write_copyright(${CMAKE_BINARY_DIR}/generated/copyright)
  # The changelog's latest entry is the version that the packages carry.
  file(STRINGS ${source_root}/packaging/changelog latest_entry LIMIT_COUNT 1)
  if(NOT latest_entry MATCHES "^kuimaru \\(${PROJECT_VERSION}\\) ")
    message(FATAL_ERROR "packaging/changelog begins with \"${latest_entry}\", "
                        "not with the entry of version ${PROJECT_VERSION}")
  endif()
  set(changelog ${CMAKE_BINARY_DIR}/generated/changelog)
  add_custom_command(
    OUTPUT ${changelog}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${source_root}/packaging/changelog ${changelog}
    COMMAND gzip -9nf ${changelog}
    DEPENDS ${source_root}/packaging/changelog
    COMMENT "Compressing the changelog"
    VERBATIM)
  add_custom_target(kuimaru_changelog DEPENDS ${changelog}.gz)
  add_dependencies(kuimaru kuimaru_changelog)
  install(FILES ${CMAKE_BINARY_DIR}/generated/copyright ${changelog}.gz
          DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()

# The installed program carries no symbol table: a release build has no debugging
# information to keep, and a debug build keeps it for the debugger. Each is stripped once:
# the Windows edition as it is linked (the toolchain's -s, as kuimaru.exe is copied from the
# build), the Linux program and its window module here, as they are installed (in the build
# they keep their symbols for the tests and the benchmarks), also for CPack.
if(CMAKE_BUILD_TYPE STREQUAL "Release" AND CMAKE_STRIP AND NOT WIN32)
  install(CODE "execute_process(COMMAND \"${CMAKE_STRIP}\" \"\$ENV{DESTDIR}${installed_program}\"
                                COMMAND_ERROR_IS_FATAL ANY)")
  install(CODE "execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-unneeded
                                        \"\$ENV{DESTDIR}${installed_window_module}\"
                                COMMAND_ERROR_IS_FATAL ANY)")
endif()

# `cmake --build <dir> --target uninstall` removes what the last install put in place, and only
# under the prefix that install used (`cmake --install --prefix` chooses it then), which the
# install notes beside its manifest.
set(install_prefix_record ${CMAKE_BINARY_DIR}/install_prefix.txt)
install(CODE "file(WRITE \"${install_prefix_record}\" \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")")
add_custom_target(uninstall
  COMMAND ${CMAKE_COMMAND} -D MANIFEST=${CMAKE_BINARY_DIR}/install_manifest.txt
          -D PREFIX_RECORD=${install_prefix_record}
          -P ${CMAKE_CURRENT_LIST_DIR}/uninstall.cmake
  COMMENT "Removing the files listed in install_manifest.txt"
  VERBATIM)
