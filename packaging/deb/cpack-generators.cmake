# Read by cpack for each generator: which install components it packs and where.
if(CPACK_GENERATOR STREQUAL "DEB")
  set(CPACK_COMPONENTS_ALL program server)
  set(CPACK_PACKAGING_INSTALL_PREFIX /)
  set(CPACK_STRIP_FILES ON)
else()
  set(CPACK_COMPONENTS_ALL portable)
endif()
