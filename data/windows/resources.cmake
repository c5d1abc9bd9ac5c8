# What a Windows executable carries besides its code: the icon, the manifest and the version.
# tonnelix_windows_resources(TARGET) gives TARGET its own copy, named after it.
function(tonnelix_windows_resources target)
    set(TONNELIX_RESOURCE_NAME ${target})
    set(TONNELIX_ICON ${PROJECT_SOURCE_DIR}/data/icons/tonnelix.ico)
    set(TONNELIX_MANIFEST ${CMAKE_CURRENT_BINARY_DIR}/${target}.manifest)
    configure_file(${PROJECT_SOURCE_DIR}/data/windows/tonnelix.manifest.in ${TONNELIX_MANIFEST} @ONLY)
    configure_file(${PROJECT_SOURCE_DIR}/data/windows/tonnelix.rc.in
                   ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc @ONLY)
    target_sources(${target} PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc)
    set_property(SOURCE ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc APPEND PROPERTY
                 OBJECT_DEPENDS ${TONNELIX_ICON} ${TONNELIX_MANIFEST})
endfunction()
