# The demo's files, made at build time with the tools into <build>/demo: a
# firmware image that `make run` puts into the update folder, and an update
# package of resources/demo/update-package for the page to offer as a download.
set(RAVELIN_DEMO_DIR ${CMAKE_BINARY_DIR}/demo)
file(GLOB_RECURSE RAVELIN_DEMO_PACKAGE_FILES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/demo/update-package/*)
add_custom_command(
    OUTPUT ${RAVELIN_DEMO_DIR}/demo-firmware.bin
    COMMAND ${CMAKE_COMMAND} -E make_directory ${RAVELIN_DEMO_DIR}
    COMMAND mkfirmware --length 40000 ${RAVELIN_DEMO_DIR}/demo-firmware.bin
    DEPENDS mkfirmware
    VERBATIM)
add_custom_command(
    OUTPUT ${RAVELIN_DEMO_DIR}/Ravelin_Setup_demo.pkg
    COMMAND ${CMAKE_COMMAND} -E make_directory ${RAVELIN_DEMO_DIR}
    COMMAND mkupdatepkg --label "Ravelin demo" ${CMAKE_CURRENT_SOURCE_DIR}/demo/update-package
            ${RAVELIN_DEMO_DIR}/Ravelin_Setup_demo.pkg
    DEPENDS mkupdatepkg ${RAVELIN_DEMO_PACKAGE_FILES}
    VERBATIM)
add_custom_target(demo_files ALL DEPENDS ${RAVELIN_DEMO_DIR}/demo-firmware.bin ${RAVELIN_DEMO_DIR}/Ravelin_Setup_demo.pkg)
