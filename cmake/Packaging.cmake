# Install rules and the Debian packages.
#
# Two install components: "client", the ordering client with its browser module, desktop entry,
# icon and AppStream metadata (package tolvar-b2b), and "standin", the stand-in server for
# demonstrations (package tolvar-standin).
#
#   cmake --install BUILD --prefix DIR [--component client|standin]
#   cpack --config BUILD/CPackConfig.cmake -B OUT      # OUT/tolvar-b2b_<version>_<arch>.deb, ...
#
# cpack and the install target install from the build as it stands, without building the whole
# project (its tests) first: build tolvar-b2b, tolvar-webview and tolvar-standin before (as
# scripts/package does).
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

set(TOLVAR_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)
set(TOLVAR_ICON_SIZES 16 22 24 32 48 64 128 256)

# The client.
install(TARGETS tolvar-b2b RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT client)
if(TOLVAR_WEBENGINE)
  install(TARGETS tolvar-webview LIBRARY DESTINATION ${TOLVAR_INSTALL_MODULEDIR} COMPONENT client)
endif()
install(FILES ${TOLVAR_PACKAGING_DIR}/tolvar-b2b.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT client)
install(FILES ${TOLVAR_PACKAGING_DIR}/tr.com.tolvaryazilim.tolvarb2b.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT client)
install(FILES ${PROJECT_SOURCE_DIR}/resources/icons/tolvar-b2b.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps COMPONENT client)
foreach(size ${TOLVAR_ICON_SIZES})
  install(FILES ${PROJECT_SOURCE_DIR}/resources/icons/png/tolvar-b2b-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME tolvar-b2b.png COMPONENT client)
endforeach()

# The stand-in server.
install(TARGETS tolvar-standin RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT standin)

# Each package's copyright and change log, compressed without a time stamp as Debian expects.
set(changelog_gz ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/packaging)
execute_process(COMMAND gzip -9 -n -c ${TOLVAR_PACKAGING_DIR}/changelog OUTPUT_FILE ${changelog_gz}
                RESULT_VARIABLE gzip_result)
if(NOT gzip_result EQUAL 0)
  message(FATAL_ERROR "gzip could not compress ${TOLVAR_PACKAGING_DIR}/changelog")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${TOLVAR_PACKAGING_DIR}/changelog)
foreach(package client:tolvar-b2b standin:tolvar-standin)
  string(REPLACE ":" ";" package ${package})
  list(GET package 0 component)
  list(GET package 1 name)
  install(FILES ${TOLVAR_PACKAGING_DIR}/copyright ${changelog_gz}
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${name} COMPONENT ${component})
endforeach()

# The Debian packages.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_VENDOR "Tolvar Yazılım")
set(CPACK_PACKAGE_CONTACT "Tolvar Yazılım <destek@tolvaryazilim.com.tr>")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL client standin)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "http://www.tolvarotomotiv.com.tr/")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_CLIENT_PACKAGE_NAME tolvar-b2b)
set(CPACK_DEBIAN_CLIENT_PACKAGE_SECTION net)
# Besides the libraries that dpkg-shlibdeps finds: the browser engine's helper process, which the
# browser module starts; Qt's Turkish texts, the icon theme of Qt's dialogs and the fonts of the
# windows are recommended.
set(CPACK_DEBIAN_CLIENT_PACKAGE_DEPENDS "libqt6webenginecore6-bin")
set(CPACK_DEBIAN_CLIENT_PACKAGE_RECOMMENDS "qt6-translations-l10n, adwaita-icon-theme, fonts-dejavu-core")
set(CPACK_DEBIAN_CLIENT_DESCRIPTION "ordering client of Tolvar Otomotiv's dealers
The desktop program through which Tolvar Otomotiv's dealers and sales
representatives order automotive spare parts: stock search with prices,
discounts and availability, new and campaign items, a basket held on the
server, order sending, earlier orders, open order balances, the account
statement, reports and announcements. It connects to the distributor's
application server.")

set(CPACK_DEBIAN_STANDIN_PACKAGE_NAME tolvar-standin)
set(CPACK_DEBIAN_STANDIN_PACKAGE_SECTION net)
# The demo data lives in SQLite through Qt's driver, a plug-in that dpkg-shlibdeps cannot see.
set(CPACK_DEBIAN_STANDIN_PACKAGE_DEPENDS "libqt6sql6-sqlite")
set(CPACK_DEBIAN_STANDIN_DESCRIPTION "stand-in server for demonstrations of the Tolvar Otomotiv B2B client
A stand-in for the distributor's application server and web host that
keeps demo data in SQLite: one demo user per customer type, stocks,
baskets, orders, invoices, collections, announcements, banners and
documents. It listens on the loopback address only.")

include(CPack)
