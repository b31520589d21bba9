# Installation and packaging: the three programs into bin/, the default
# measure table and the sample exports into share/larder/, the manual pages
# into share/man/man1/ (compressed, as Debian ships them), the changelog and
# the copyright file into share/doc/larder/, and a CPack configuration for a
# .deb.
include(GNUInstallDirs)

install(TARGETS larder greeter larder-batch RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# Every data file of examples/ is installed; its README describes the folder
# in the source tree and stays there.
install(DIRECTORY ${CMAKE_SOURCE_DIR}/examples/ DESTINATION ${CMAKE_INSTALL_DATADIR}/larder
        PATTERN "*.md" EXCLUDE)
install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The manual pages name the version and the data directory. They are filled
# in at configure time into build/man/ for reading (man -l), and again at
# install time, when the prefix is final (--prefix, DESTDIR or the package's
# /usr), into build/man/install/, compressed with -n, which leaves the name
# and time out so the package is reproducible.
find_program(LARDER_GZIP gzip)
set(man_pages larder.1 greeter.1 larder-batch.1)
set(LARDER_DATA_DIR ${CMAKE_INSTALL_FULL_DATADIR}/larder)
foreach(page IN LISTS man_pages)
  configure_file(${CMAKE_SOURCE_DIR}/man/${page} ${CMAKE_BINARY_DIR}/man/${page} @ONLY)
endforeach()
set(man_dir ${CMAKE_BINARY_DIR}/man/install)
set(compress_page "")
set(man_suffix "")
if(LARDER_GZIP)
  set(compress_page
      "execute_process(COMMAND ${LARDER_GZIP} -9 -n -f ${man_dir}/\${page} COMMAND_ERROR_IS_FATAL ANY)")
  set(man_suffix ".gz")
endif()
install(CODE "
  set(LARDER_DATA_DIR \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/larder\")
  set(PROJECT_VERSION ${PROJECT_VERSION})
  foreach(page ${man_pages})
    configure_file(${CMAKE_SOURCE_DIR}/man/\${page} ${man_dir}/\${page} @ONLY)
    ${compress_page}
  endforeach()")
list(TRANSFORM man_pages PREPEND ${man_dir}/)
list(TRANSFORM man_pages APPEND "${man_suffix}")
install(FILES ${man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(LARDER_PACKAGE_CONTACT "Larder maintainers <larder@example.org>"
    CACHE STRING "Maintainer field of the Debian package")

# The package's changelog and copyright file (packaging/), with the version
# and the contact filled in; the changelog compressed as Debian ships it.
set(doc_dir ${CMAKE_BINARY_DIR}/doc)
configure_file(${CMAKE_SOURCE_DIR}/packaging/copyright ${doc_dir}/copyright @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/packaging/changelog ${doc_dir}/changelog @ONLY)
set(changelog ${doc_dir}/changelog)
if(LARDER_GZIP)
  execute_process(COMMAND ${LARDER_GZIP} -9 -n -f -k ${doc_dir}/changelog COMMAND_ERROR_IS_FATAL ANY)
  set(changelog ${doc_dir}/changelog.gz)
endif()
install(FILES ${doc_dir}/copyright ${changelog} DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_PACKAGE_NAME larder)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${LARDER_PACKAGE_CONTACT})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "converts QBook recipe exports into Meal-Master recipe files")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "larder reads a recipe collection exported by the DOS recipe program QBook\n"
    "and writes the recipes as Meal-Master records, in a full-screen text-mode\n"
    "program with a file picker. larder-batch does the same conversion from\n"
    "scripts. Recipes that cannot be converted cleanly are set aside in side\n"
    "files to be fixed and converted again. greeter is the companion greeting\n"
    "program.")
string(JOIN "" CPACK_DEBIAN_PACKAGE_DESCRIPTION ${CPACK_DEBIAN_PACKAGE_DESCRIPTION})
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
# dpkg-shlibdeps reads the libraries the programs really link (ncursesw, tinfo,
# ALSA, the C++ run time); without it the package names them itself.
find_program(LARDER_DPKG_SHLIBDEPS dpkg-shlibdeps)
find_program(LARDER_FILE file)
if(LARDER_DPKG_SHLIBDEPS AND LARDER_FILE)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libstdc++6, libgcc-s1, libncursesw6, libtinfo6, libasound2")
endif()
# The package is staged through DESTDIR, so the install prefix is the
# package's own and the manual pages name the right data directory.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_GENERATOR DEB)
include(CPack)
