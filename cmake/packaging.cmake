# The release files, made by CPack from the install rules: a Debian package from the Linux
# build; a per-user installer (NSIS) and a portable zip from the Windows build.
set(CPACK_PACKAGE_NAME kuimaru)
set(CPACK_PACKAGE_VENDOR "the kuimaru developers")
set(KUIMARU_MAINTAINER "the kuimaru developers <kuimaru@example.org>" CACHE STRING
    "The Debian package's maintainer: a name and a mail address")
set(CPACK_PACKAGE_CONTACT "${KUIMARU_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "start-up menu of a surveying-calculation trial edition")
set(CPACK_PACKAGE_INSTALL_DIRECTORY kuimaru)
# Not CPACK_STRIP_FILES: the install rules that CPack runs leave the programs stripped already.

if(WIN32)
  set(CPACK_GENERATOR NSIS ZIP)
  # The installer's own script, in the folder CPack looks in first.
  list(PREPEND CMAKE_MODULE_PATH ${PROJECT_SOURCE_DIR}/packaging/nsis)
  set(CPACK_NSIS_PACKAGE_NAME "杭丸体験版")
  set(CPACK_NSIS_DISPLAY_NAME "杭丸体験版")
  set(CPACK_NSIS_INSTALLED_ICON_NAME kuimaru.exe)
  # The installer and the uninstaller show the mascot, as the program does.
  set(CPACK_NSIS_MUI_ICON ${KUIMARU_ICO})
  # The user's guide, shown by a page of its own before anything is installed.
  set(CPACK_NSIS_KUIMARU_GUIDE ${KUIMARU_GUIDE})
  # Each Windows file names its generator: kuimaru-<version>-setup.exe, kuimaru-<version>-win64.zip.
  set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/windows_file_names.cmake)
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  # The dependencies come from dpkg-shlibdeps over the program and its window module, without
  # the maintainer scripts that CPack's own shlibdeps would add (see deb_dependencies.cmake).
  set(CPACK_KUIMARU_BINARIES ${CMAKE_BINARY_DIR}/generated/deb-binaries.txt)
  file(GENERATE OUTPUT ${CPACK_KUIMARU_BINARIES}
       CONTENT "$<TARGET_FILE:kuimaru>\n$<TARGET_FILE:kuimaru_window_module>\n")
  set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/deb_dependencies.cmake)
  set(CPACK_DEBIAN_PACKAGE_SECTION education)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  # Lines of the package's long description, each as Debian's tools show it.
  string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
    "The start-up menu of a surveying-calculation package's hands-on edition,"
    "in a window of its own: the mascot Kuimaru walks in, the main menu offers"
    "the four calculation categories (traverse, intersection, inverse,"
    "miscellaneous) and each category's entries end on a closing screen or"
    "start the area-calculation program KAZEMIRO.exe. The Japanese captions"
    "are drawn with GNU Unifont glyphs built into the program.")
endif()

include(CPack)
