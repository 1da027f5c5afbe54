# The two passwords are settings; these cache variables are only their
# defaults, compiled in through a generated header so no literal sits in the
# sources. The board simulator uses the same values, so the defaults work
# against it out of the box.
set(QVB_OTA_PASSWORD "QVB7OTA2K9" CACHE STRING "Default OTA password handed to espota (--auth)")
set(QVB_AP_PASSWORD "QvbApJoinx" CACHE STRING "Default password of the board's access point")
set(QVB_ESPOTA_URL "https://github.com/espressif/arduino-esp32/tree/master/tools"
    CACHE STRING "Download page of espota shown in the selection dialog")
configure_file(${CMAKE_CURRENT_LIST_DIR}/build_defaults.h.in
               ${PROJECT_BINARY_DIR}/generated/qvb/build_defaults.h @ONLY)
add_library(qvb_build_defaults INTERFACE)
target_include_directories(qvb_build_defaults INTERFACE ${PROJECT_BINARY_DIR}/generated)
