# `cmake --install` and the Debian package: the updater, its uploader, its
# menu entry and icon. The simulator and the terminal front end are test tools
# and stay out of the package.
include(GNUInstallDirs)

install(TARGETS qvb-updater RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# Nobody starts the uploader by hand: it stays off PATH, in the private
# folder the updater looks in (bin/../libexec/qvb-updater).
install(TARGETS espota RUNTIME DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/qvb-updater)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/qvb-updater.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/resources/icons/app.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME qvb-updater.svg)

# The cross build makes the Windows installer instead (QvbWindowsInstaller).
if(WIN32)
    include(QvbWindowsInstaller)
else()
    set(CPACK_GENERATOR DEB)
    set(CPACK_PACKAGE_NAME qvb-updater)
    set(CPACK_PACKAGE_VENDOR "QVB Project")
    set(CPACK_PACKAGE_CONTACT "QVB Project <support@qvb.invalid>")
    set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
        "Firmware updater for the interface board of PL7-series RFID readers")
    set(CPACK_PACKAGE_DESCRIPTION "Writes new firmware into the ESP32 interface board of a \
PL7-series RFID reader over the reader's serial link and Wi-Fi, with its own OTA \
uploader espota.")
    set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
    set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
    # Library packages come from the binary's own links; the platform plugins
    # are loaded at run time and so are named here.
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
    set(CPACK_DEBIAN_PACKAGE_SUGGESTS "fonts-noto-cjk")
    set(CPACK_STRIP_FILES ON)
endif()
include(CPack)
