import QtQuick
import Velumora.Missing

// A module that is not there.
Item {}
