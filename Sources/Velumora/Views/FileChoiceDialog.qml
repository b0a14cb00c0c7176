import QtQuick
import QtQuick.Dialogs

// The file a menu command asks for; the command comes back with the chosen file.
FileDialog {
    property int command: -1

    signal chosen(int command, url file)

    fileMode: FileDialog.OpenFile
    onAccepted: chosen(command, selectedFile)
}
