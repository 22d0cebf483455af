# Installs the app's own files into a scratch prefix and checks them as the desktop and the
# software centre read them. Arguments: BUILD_DIR, PREFIX, APP_ID.
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX} --component app
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()

foreach(file bin/quendra-desktop
             share/quendra-desktop/assets/logo-light.svg
             share/quendra-desktop/assets/logo-dark.svg
             share/applications/${APP_ID}.desktop
             share/metainfo/${APP_ID}.metainfo.xml
             share/icons/hicolor/scalable/apps/${APP_ID}.svg
             share/icons/hicolor/symbolic/apps/${APP_ID}-symbolic.svg)
  if(NOT EXISTS ${PREFIX}/${file})
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()

file(STRINGS ${PREFIX}/share/applications/${APP_ID}.desktop icon_line REGEX "^Icon=")
if(NOT icon_line STREQUAL "Icon=${APP_ID}")
  message(FATAL_ERROR "the launcher names the icon '${icon_line}', not ${APP_ID}")
endif()

foreach(check "desktop-file-validate;${PREFIX}/share/applications/${APP_ID}.desktop"
              "appstreamcli;validate;--no-net;${PREFIX}/share/metainfo/${APP_ID}.metainfo.xml")
  execute_process(COMMAND ${check} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${check}:\n${output}")
  endif()
endforeach()
file(REMOVE_RECURSE ${PREFIX})
