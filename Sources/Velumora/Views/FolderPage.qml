pragma ComponentBehavior: Bound
import QtQuick
import Velumora

// The page of one library folder, or the note that it is gone. folder is its UUID text (braces
// allowed).
LibraryPage {
    required folder
}
