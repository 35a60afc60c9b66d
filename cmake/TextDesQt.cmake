# SPDX-License-Identifier: MIT
#
# The same sources build against Qt 5 and Qt 6. The Qt 5 build keeps the
# plain names; a Qt 6 build installs beside it under names of its own
# (libtextdes-qt6, the package TextDesQt6, the tool textdes-qt6), as Qt's own
# libraries do.
set(TEXTDES_QT_MAJOR 5 CACHE STRING "The Qt to build with: 5 (5.15) or 6 (6.2 or newer)")
set_property(CACHE TEXTDES_QT_MAJOR PROPERTY STRINGS 5 6)
if(TEXTDES_QT_MAJOR STREQUAL "5")
  set(TEXTDES_QT_MINIMUM 5.15)
  set(TEXTDES_NAME_SUFFIX "")
  set(TEXTDES_PACKAGE_NAME TextDes)
elseif(TEXTDES_QT_MAJOR STREQUAL "6")
  set(TEXTDES_QT_MINIMUM 6.2)
  set(TEXTDES_NAME_SUFFIX "-qt6")
  set(TEXTDES_PACKAGE_NAME TextDesQt6)
else()
  message(FATAL_ERROR "TEXTDES_QT_MAJOR must be 5 or 6, not ${TEXTDES_QT_MAJOR}")
endif()
find_package(Qt${TEXTDES_QT_MAJOR} ${TEXTDES_QT_MINIMUM} REQUIRED COMPONENTS Core)
set(TEXTDES_QT_CORE Qt${TEXTDES_QT_MAJOR}::Core)
