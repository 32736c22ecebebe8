# Packs the bundled front-end into the application folder's theme.pak whenever
# a page or a file it offers changes: this folder without its build files and
# the package file that tells node the scripts are modules, the demo's update
# package, which the page offers as a download (Halvard/downloads/), and the
# icon font at the one URL every web font of the portal is loaded from.
file(GLOB_RECURSE RAVELIN_FRONTEND_FILES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*)
list(FILTER RAVELIN_FRONTEND_FILES EXCLUDE REGEX "/(CMakeLists\\.txt|frontend\\.cmake|package\\.json)$")
# The list itself is a dependency too (rewritten only when it changes), so that
# a page that is only deleted also repacks the package.
string(REPLACE ";" "\n" RAVELIN_FRONTEND_LIST "${RAVELIN_FRONTEND_FILES}")
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/frontend/files.txt CONTENT "${RAVELIN_FRONTEND_LIST}\n")
set(RAVELIN_DEMO_PACKAGE ${CMAKE_BINARY_DIR}/demo/Ravelin_Setup_demo.pkg)
add_custom_command(
    OUTPUT ${RAVELIN_ICON_FONT}
    COMMAND mkiconfont ${RAVELIN_ICON_FONT}
    DEPENDS mkiconfont
    VERBATIM)
add_custom_target(icon_font DEPENDS ${RAVELIN_ICON_FONT})
add_custom_command(
    OUTPUT ${RAVELIN_APP_DIR}/theme.pak
    COMMAND mkthemepak --mode 1 --key 0x5A --exclude CMakeLists.txt --exclude frontend.cmake --exclude package.json
            --add Halvard/downloads/Ravelin_Setup_demo.pkg=${RAVELIN_DEMO_PACKAGE}
            --add frontend/web/css/element-icons.woff=${RAVELIN_ICON_FONT}
            ${CMAKE_CURRENT_LIST_DIR} ${RAVELIN_APP_DIR}/theme.pak
    DEPENDS mkthemepak ${RAVELIN_FRONTEND_FILES} ${CMAKE_BINARY_DIR}/frontend/files.txt ${RAVELIN_DEMO_PACKAGE}
            ${RAVELIN_ICON_FONT}
    COMMENT "Packing frontend/, the icon font and the demo's downloads into theme.pak"
    VERBATIM)
add_custom_target(theme_pak ALL DEPENDS ${RAVELIN_APP_DIR}/theme.pak)
add_dependencies(theme_pak demo_files)
