# Artwork, flags and fonts go into the binary's resources, so the program is self-contained.
# Our own images are SVG sources under assets/images, rendered at build time to the name and
# size listed in assets/images/sizes.txt ("name WxH"; "name@2x.png" is
# the double-size rendering of name.svg, read where the picture is drawn larger than name.png).
# Flags come from the Debian SVG flag set; fonts from the Debian font packages.

set(ASSET_OUT ${CMAKE_BINARY_DIR}/assets)
set(ASSET_FILES)

file(STRINGS ${CMAKE_SOURCE_DIR}/assets/images/sizes.txt IMAGE_SIZES)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/images/sizes.txt)
foreach(line ${IMAGE_SIZES})
  if(line MATCHES "^([^ ]+) ([0-9]+)x([0-9]+)$")
    set(out_rel ${CMAKE_MATCH_1})
    set(out_w ${CMAKE_MATCH_2})
    set(out_h ${CMAKE_MATCH_3})
    string(REGEX REPLACE "(@2x)?\\.(png|ico)$" ".svg" svg_rel ${out_rel})
    set(out ${ASSET_OUT}/images/${out_rel})
    add_custom_command(
      OUTPUT ${out}
      COMMAND quillnet-svgrender ${CMAKE_SOURCE_DIR}/assets/images/${svg_rel} ${out} ${out_w} ${out_h}
      DEPENDS quillnet-svgrender ${CMAKE_SOURCE_DIR}/assets/images/${svg_rel}
      COMMENT "Rendering ${out_rel}")
    set_source_files_properties(${out} PROPERTIES QT_RESOURCE_ALIAS assets/images/${out_rel})
    list(APPEND ASSET_FILES ${out})
  endif()
endforeach()

# Flags of every region the client can name, plus the neutral one for codes it cannot.
set(FLAG_DIR /usr/share/iso-flags-svg/country-squared)
set(FLAG_CODES cn hk tw sg jp kr vn my ae us ca gb fr tr nz de ru ir pk th mx br cl ar pe pl ua dk fi ch
    is ie lt no se gr it mt pt rs si at be lu nl pa es au za co sa ng id ph mm in il)
foreach(code ${FLAG_CODES})
  if(EXISTS ${FLAG_DIR}/${code}.svg)
    configure_file(${FLAG_DIR}/${code}.svg ${ASSET_OUT}/flags/${code}.svg COPYONLY)
    set_source_files_properties(${ASSET_OUT}/flags/${code}.svg PROPERTIES QT_RESOURCE_ALIAS assets/flags/${code}.svg)
    list(APPEND ASSET_FILES ${ASSET_OUT}/flags/${code}.svg)
  endif()
endforeach()
configure_file(${FLAG_DIR}/../country-4x3/_generic.svg ${ASSET_OUT}/flags/_generic.svg COPYONLY)
set_source_files_properties(${ASSET_OUT}/flags/_generic.svg PROPERTIES QT_RESOURCE_ALIAS assets/flags/_generic.svg)
list(APPEND ASSET_FILES ${ASSET_OUT}/flags/_generic.svg)

configure_file(/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf
               ${ASSET_OUT}/fonts/MaterialIcons-Regular.ttf COPYONLY)
configure_file(/usr/share/fonts/truetype/wqy/wqy-microhei.ttc ${ASSET_OUT}/fonts/wqy-microhei.ttc COPYONLY)
foreach(font MaterialIcons-Regular.ttf wqy-microhei.ttc)
  set_source_files_properties(${ASSET_OUT}/fonts/${font} PROPERTIES QT_RESOURCE_ALIAS assets/fonts/${font})
  list(APPEND ASSET_FILES ${ASSET_OUT}/fonts/${font})
endforeach()

qt_add_resources(quillnet_lib "quillnet_assets" PREFIX "/Quillnet" BIG_RESOURCES FILES ${ASSET_FILES})
