# Copies the app's own assets and whatever brand fonts exist into the build's assets.
# Missing fonts are not an error: the app falls back to the system font.
file(GLOB _images ${SOURCE_DIR}/*.svg)
file(COPY ${_images} DESTINATION ${DEST_DIR})
file(GLOB _fonts ${FONT_DIR}/Urbanist-*.ttf)
if(_fonts)
  file(COPY ${_fonts} DESTINATION ${DEST_DIR}/fonts)
endif()
