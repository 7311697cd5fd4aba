# `cpack` in a build tree makes the Debian package talvor_VERSION_ARCH.deb of everything that
# `cmake --install` puts in place, under /usr; its Depends: come from dpkg-shlibdeps, and
# libssl's from below.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME talvor)
set(CPACK_PACKAGE_CONTACT "talvor maintainers <talvor@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Drive IBM 3270 host sessions from scripts")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The package's own libraries (libehllapi for talvor) are found inside the package.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_INSTALL_FULL_LIBDIR})
# The shlibs file names libehllapi alone: cpack's own would list every shared object and warn
# about libquillink.so, a Regina module with no SONAME (Regina loads it by file name).
get_target_property(ehllapi_soversion ehllapi SOVERSION)
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/package/shlibs
     CONTENT "libehllapi ${ehllapi_soversion} talvor (>= ${PROJECT_VERSION})\n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${PROJECT_BINARY_DIR}/package/shlibs)
# libssl is loaded at run time (only TLS sessions need it), so dpkg-shlibdeps does not see it:
# the package that holds the libssl found is named here, as the one that holds the library.
find_package(OpenSSL REQUIRED)
get_filename_component(libssl_file ${OPENSSL_SSL_LIBRARY} REALPATH)
execute_process(COMMAND dpkg-query -S ${libssl_file} OUTPUT_VARIABLE libssl_owners
                RESULT_VARIABLE libssl_found ERROR_QUIET)
string(REGEX MATCH "^[^:,]+" libssl_package "${libssl_owners}")
if(libssl_found EQUAL 0 AND libssl_package)
  string(REGEX MATCH "^[0-9]+" libssl_major "${OPENSSL_VERSION}")
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "${libssl_package} (>= ${libssl_major}.0.0)")
endif()
include(CPack)
