# The three ways the app is installed: `cmake --install` (system-wide), a Debian package
# (`cpack -G DEB` in the build folder) and the self-updating bundle (`--target bundle`).
install(TARGETS quendra-desktop RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT app)
# The logos and brand fonts the build put beside the program.
install(DIRECTORY ${PROJECT_BINARY_DIR}/app/assets/
        DESTINATION ${CMAKE_INSTALL_DATADIR}/quendra-desktop/assets COMPONENT app)

set(CPACK_PACKAGE_NAME "quendra-desktop")
set(CPACK_PACKAGE_VENDOR "Quendra")
set(CPACK_PACKAGE_CONTACT "Quendra <support@quendra.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Desktop client for advisers' client files and meetings")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE "${QUENDRA_BUILD_NUMBER}")
set(CPACK_DEBIAN_PACKAGE_SECTION "misc")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Speech needs its model at run time, which no library dependency names.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "pocketsphinx-en-us")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "gnome-keyring | kwalletmanager, policykit-1")
# The package holds the files where this build installs them, /etc/pam.d included, so a
# package build is configured with -DCMAKE_INSTALL_PREFIX=/usr (polkit and the desktop do
# not look under /usr/local for everything).
set(CPACK_PACKAGING_INSTALL_PREFIX "${CMAKE_INSTALL_PREFIX}")
set(CPACK_SET_DESTDIR ON)
if(NOT CMAKE_INSTALL_PREFIX STREQUAL "/usr")
  message(STATUS "Packages of this build install under ${CMAKE_INSTALL_PREFIX}; "
                 "configure with -DCMAKE_INSTALL_PREFIX=/usr for a Debian package")
endif()
include(CPack)

# The bundle: one folder with the program, its resources, a launcher and a description the
# updater reads, packed as a .tar.gz that the appcast can offer.
set(QUENDRA_BUNDLE_NAME "Quendra-${PROJECT_VERSION}-${QUENDRA_BUILD_NUMBER}")
configure_file(${PROJECT_SOURCE_DIR}/data/bundle/bundle-info.json.in
  ${CMAKE_BINARY_DIR}/bundle-files/bundle-info.json @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/data/bundle/install.sh.in
  ${CMAKE_BINARY_DIR}/bundle-files/install.sh @ONLY
  FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
add_custom_target(bundle
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${CMAKE_BINARY_DIR}/bundle-stage
  COMMAND ${CMAKE_COMMAND} --install ${CMAKE_BINARY_DIR} --component app
          --prefix ${CMAKE_BINARY_DIR}/bundle-stage/Quendra
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_BINARY_DIR}/bundle-files/bundle-info.json
          ${CMAKE_BINARY_DIR}/bundle-files/install.sh
          ${PROJECT_SOURCE_DIR}/data/bundle/quendra-desktop
          ${CMAKE_BINARY_DIR}/bundle-stage/Quendra/
  COMMAND ${CMAKE_COMMAND} -E chdir ${CMAKE_BINARY_DIR}/bundle-stage
          ${CMAKE_COMMAND} -E tar czf ${CMAKE_BINARY_DIR}/${QUENDRA_BUNDLE_NAME}.tar.gz Quendra
  DEPENDS quendra-desktop
  BYPRODUCTS ${CMAKE_BINARY_DIR}/${QUENDRA_BUNDLE_NAME}.tar.gz
  COMMENT "Packing ${QUENDRA_BUNDLE_NAME}.tar.gz"
  VERBATIM)
