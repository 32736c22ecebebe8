# Packs the bundled front-end into the application folder's theme.pak whenever
# a page or a file it offers changes. The package is packed from a staging
# folder: this folder without its build files and the package file that tells
# node the scripts are modules, and the demo's update package, which the page
# offers as a download (Halvard/downloads/); the icon font goes in at the one
# URL every web font of the portal is loaded from.
file(GLOB_RECURSE RAVELIN_FRONTEND_FILES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*)
list(FILTER RAVELIN_FRONTEND_FILES EXCLUDE REGEX "/(CMakeLists\\.txt|frontend\\.cmake|package\\.json)$")
# The list itself is a dependency too (rewritten only when it changes), so that
# a page that is only deleted also repacks the package: the staging folder is
# made afresh each time.
string(REPLACE ";" "\n" RAVELIN_FRONTEND_LIST "${RAVELIN_FRONTEND_FILES}")
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/frontend/files.txt CONTENT "${RAVELIN_FRONTEND_LIST}\n")
set(RAVELIN_FRONTEND_STAGE ${CMAKE_BINARY_DIR}/frontend/stage)
set(RAVELIN_DEMO_PACKAGE ${CMAKE_BINARY_DIR}/demo/Ravelin_Setup_demo.pkg)
add_custom_command(
    OUTPUT ${RAVELIN_ICON_FONT}
    COMMAND mkiconfont ${RAVELIN_ICON_FONT}
    DEPENDS mkiconfont
    VERBATIM)
add_custom_target(icon_font DEPENDS ${RAVELIN_ICON_FONT})
add_custom_command(
    OUTPUT ${RAVELIN_APP_DIR}/theme.pak
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${RAVELIN_FRONTEND_STAGE}
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_CURRENT_LIST_DIR} ${RAVELIN_FRONTEND_STAGE}
    COMMAND ${CMAKE_COMMAND} -E rm -f ${RAVELIN_FRONTEND_STAGE}/CMakeLists.txt ${RAVELIN_FRONTEND_STAGE}/frontend.cmake
            ${RAVELIN_FRONTEND_STAGE}/package.json
    COMMAND ${CMAKE_COMMAND} -E make_directory ${RAVELIN_FRONTEND_STAGE}/Halvard/downloads
    COMMAND ${CMAKE_COMMAND} -E copy ${RAVELIN_DEMO_PACKAGE} ${RAVELIN_FRONTEND_STAGE}/Halvard/downloads/Ravelin_Setup_demo.pkg
    COMMAND mkthemepak --mode 1 --key 0x5A --add frontend/web/css/element-icons.woff=${RAVELIN_ICON_FONT}
            ${RAVELIN_FRONTEND_STAGE} ${RAVELIN_APP_DIR}/theme.pak
    DEPENDS mkthemepak ${RAVELIN_FRONTEND_FILES} ${CMAKE_BINARY_DIR}/frontend/files.txt ${RAVELIN_DEMO_PACKAGE}
            ${RAVELIN_ICON_FONT}
    COMMENT "Packing frontend/, the icon font and the demo's downloads into theme.pak"
    VERBATIM)
add_custom_target(theme_pak ALL DEPENDS ${RAVELIN_APP_DIR}/theme.pak)
add_dependencies(theme_pak demo_files)
