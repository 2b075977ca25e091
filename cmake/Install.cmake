# `cmake --install BUILD --prefix P` lays the programs out as a Linux program: the programs in
# bin, the desktop entry, icon and AppStream metadata where desktops look for them, and the
# bundled examples in share/calvane. That folder beside bin is also how an installed editor
# knows it is one and keeps its files in the user's data folder (core/app/ProgramFolderChoice).
# `cpack -G DEB` (./run package) makes a Debian package of the same files. The editor looks for
# share/calvane one level above its own folder, so the folders are the fixed bin and share.

set(CALVANE_APP_ID com.marrowick.calvane)
# Installing and packaging need the three programs, not the whole test suite: ./run package
# builds those, and cpack does not build everything first.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

install(TARGETS calvane-cli devsim RUNTIME DESTINATION bin)
if(TARGET calvane)
    install(TARGETS calvane RUNTIME DESTINATION bin)
    install(FILES ${CMAKE_SOURCE_DIR}/resources/${CALVANE_APP_ID}.desktop
            DESTINATION share/applications)
    install(FILES ${CMAKE_SOURCE_DIR}/resources/${CALVANE_APP_ID}.metainfo.xml
            DESTINATION share/metainfo)
    install(FILES ${CMAKE_SOURCE_DIR}/resources/calvane.svg
            DESTINATION share/icons/hicolor/scalable/apps)
endif()
install(DIRECTORY ${CMAKE_SOURCE_DIR}/examples/ DESTINATION share/calvane/examples)
install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION share/doc/calvane)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME calvane)
set(CPACK_PACKAGE_VENDOR Marrowick)
set(CPACK_PACKAGE_CONTACT "Calvane support <support@calvane.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "calibration editor for Ford EEC-IV and EEC-V engine computers")
set(CPACK_PACKAGE_DESCRIPTION
    "Calvane opens the memory image of an engine computer (a bin), finds the definition that
names its parameters and shows them as engineering values in grids and graphs, to be
changed and saved with burner images for chip programmers. It imports XDF definitions,
has a hex editor, a Binary Explorer, code listings and finders, a MAF editor, drives a
ROM emulator, a chip programmer and an OBD-II data logger on serial ports, and offers
the same operations on the command line (calvane-cli).")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
# The dependencies are the libraries the programs link, found by dpkg-shlibdeps (dpkg-dev).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt loads these at run time, so no linked library names them: the platform plugins beyond
# X11 (Wayland), and Mesa's drivers for the 3D graphs on machines without a vendor driver.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-qpa-plugins, libgl1-mesa-dri")
include(CPack)
