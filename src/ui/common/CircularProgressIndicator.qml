import QtQuick
import Quillnet

// The pages' spinner, in the primary colour.
Spinner {
    width: 36
    height: 36
    lineWidth: 3.5
    color: Colors.priColor
    running: AppVisibility.active
}
