# The Windows installer, qvb-updater-setup.exe: CPack's NSIS generator over the
# folder scripts/package-windows stages (the zip's content, signed there) plus
# the mark of an installed program, with our own script template
# packaging/windows/NSIS.template.in. scripts/package-windows runs
# `cpack --config build/windows/CPackConfig.cmake` after the stage.
set(CPACK_GENERATOR NSIS)
set(CPACK_PACKAGE_NAME qvb-updater)
set(CPACK_PACKAGE_VENDOR "${QVB_VERSION_COMPANY_NAME}")
set(CPACK_PACKAGE_FILE_NAME qvb-updater-setup)
set(CPACK_NSIS_DISPLAY_NAME "${QVB_VERSION_PRODUCT_NAME}")
set(CPACK_NSIS_PACKAGE_NAME "${QVB_VERSION_PRODUCT_NAME}")
# An ASCII folder: the updater refuses to start from a path with other
# characters (its "実行パスのエラー").
set(CPACK_PACKAGE_INSTALL_DIRECTORY "QVB Updater")
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY qvb-updater)
# A file name cannot hold "/": the Start-menu entry spells the product's name
# with the full-width solidus.
string(REPLACE "/" "／" CPACK_QVB_SHORTCUT_NAME "${QVB_VERSION_PRODUCT_NAME}")
set(CPACK_INSTALL_CMAKE_PROJECTS "")
set(CPACK_INSTALLED_DIRECTORIES
    "${CMAKE_BINARY_DIR}/package/qvb-updater-win64" .
    "${PROJECT_SOURCE_DIR}/packaging/windows/installed" .)
# Wine runs 64-bit programs only here; Debian's nsis ships these stubs. The
# template is UTF-8 (the product's name).
set(CPACK_NSIS_EXECUTABLE_PRE_ARGUMENTS "-INPUTCHARSET UTF8")
list(PREPEND CMAKE_MODULE_PATH "${PROJECT_SOURCE_DIR}/packaging/windows")
