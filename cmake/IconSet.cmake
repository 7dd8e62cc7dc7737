# The desktop programs' icon sets: each rendered from its SVG at the sizes a
# desktop asks for, built into the program's resources as
# :/NAME/icons/NAME-SIZE.png (read by IconSet in src/qtcommon) and installed
# into the hicolor theme.
set(KELSIT_ICON_SIZES 16 22 24 32 48 64 128 256)

# Renders SVG at each size into this folder's build tree; OUT_VAR gets the PNGs.
function(kelsit_render_icons name svg out_var)
  set(pngs)
  foreach(size ${KELSIT_ICON_SIZES})
    set(png ${CMAKE_CURRENT_BINARY_DIR}/icons/${name}-${size}.png)
    add_custom_command(OUTPUT ${png}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/icons
      COMMAND kelsit-render-icon ${svg} ${png} ${size}
      DEPENDS kelsit-render-icon ${svg}
      COMMENT "Rendering the ${size}x${size} ${name} icon")
    list(APPEND pngs ${png})
  endforeach()
  set(${out_var} ${pngs} PARENT_SCOPE)
endfunction()

# Adds the rendered PNGs to TARGET's resources under /NAME/icons.
function(kelsit_add_icon_resources target name pngs)
  string(MAKE_C_IDENTIFIER "${name}_icons" resource)
  qt_add_resources(${target} ${resource} PREFIX /${name}/icons BASE ${CMAKE_CURRENT_BINARY_DIR}/icons
    FILES ${pngs})
endfunction()

# Installs the SVG and the rendered sizes as NAME.svg and NAME.png in the hicolor theme.
function(kelsit_install_icons name svg)
  install(FILES ${svg} DESTINATION share/icons/hicolor/scalable/apps)
  foreach(size ${KELSIT_ICON_SIZES})
    install(FILES ${CMAKE_CURRENT_BINARY_DIR}/icons/${name}-${size}.png
      DESTINATION share/icons/hicolor/${size}x${size}/apps RENAME ${name}.png)
  endforeach()
endfunction()
