import QtQuick
import Quillnet

// A one-colour picture (drawn white) shown in any colour.
ImageMark {
    property alias color: mark.tint
    id: mark
    tint: "white"
}
