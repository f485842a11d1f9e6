# Read by cpack for the Debian package: its Depends, computed by dpkg-shlibdeps from the program
# and its window module as built (CPACK_KUIMARU_BINARIES names the file that lists them).
#
# CPack's own computation (CPACK_DEBIAN_PACKAGE_SHLIBDEPS) would also give the package maintainer
# scripts that call ldconfig, as it does for any shared object under /usr/lib: needless for the
# window module, which is private and loaded by its path from a folder ld.so never searches, and
# a package with a postrm stays known to dpkg ("rc") after apt-get remove.
if(CPACK_GENERATOR STREQUAL "DEB")
  file(STRINGS "${CPACK_KUIMARU_BINARIES}" binaries)
  # dpkg-shlibdeps works in a source package's tree: a control file naming the package and
  # its architecture.
  set(tree "${CPACK_TOPLEVEL_DIRECTORY}/shlibdeps")
  file(MAKE_DIRECTORY "${tree}/debian")
  file(WRITE "${tree}/debian/control" "Source: kuimaru\n\nPackage: kuimaru\nArchitecture: any\n")
  execute_process(COMMAND dpkg-shlibdeps -O ${binaries}
                  WORKING_DIRECTORY "${tree}"
                  OUTPUT_VARIABLE substitution ERROR_VARIABLE error RESULT_VARIABLE result)
  if(NOT result EQUAL 0 OR NOT substitution MATCHES "^shlibs:Depends=([^\n]+)")
    message(FATAL_ERROR "dpkg-shlibdeps cannot tell the package's dependencies: ${error}")
  endif()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "${CMAKE_MATCH_1}")
endif()
