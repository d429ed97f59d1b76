# The games' sounds, pictures and catalog (made by scripts/make-assets and
# committed under assets/): one binary resource file, data/assets.rcc beside
# the application library, registered at start-up under ":/assets". rcc only
# copies the bytes, so twenty megabytes cost the build a second and no
# compiling, and the test executables read the same file instead of each
# linking a copy.
set(VANTREL_ASSET_FOLDERS
    audio/color_clash audio/texas_holdem audio/guandan images branding game_catalog samples)
set(VANTREL_ASSET_BUNDLE ${CMAKE_BINARY_DIR}/data/assets.rcc)

set(vantrel_asset_files)
foreach(folder IN LISTS VANTREL_ASSET_FOLDERS)
  file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/${folder}/*)
  list(APPEND vantrel_asset_files ${found})
endforeach()
list(SORT vantrel_asset_files)

set(vantrel_asset_qrc "<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n  <qresource prefix=\"/assets\">\n")
foreach(path IN LISTS vantrel_asset_files)
  file(RELATIVE_PATH alias ${CMAKE_SOURCE_DIR}/assets ${path})
  string(APPEND vantrel_asset_qrc "    <file alias=\"${alias}\">${path}</file>\n")
endforeach()
string(APPEND vantrel_asset_qrc "  </qresource>\n</RCC>\n")
# Rewritten only when the list changes, so an unchanged tree packs nothing.
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/packaged_assets.qrc CONTENT "${vantrel_asset_qrc}" @ONLY)

add_custom_command(
  OUTPUT ${VANTREL_ASSET_BUNDLE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/data
  COMMAND Qt6::rcc --binary --no-compress -o ${VANTREL_ASSET_BUNDLE}
          ${CMAKE_BINARY_DIR}/packaged_assets.qrc
  DEPENDS ${vantrel_asset_files} ${CMAKE_BINARY_DIR}/packaged_assets.qrc
  COMMENT "Packing the game assets into data/assets.rcc"
  VERBATIM)
add_custom_target(packaged_assets ALL DEPENDS ${VANTREL_ASSET_BUNDLE})
