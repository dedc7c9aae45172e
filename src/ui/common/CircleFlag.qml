import QtQuick
import Quillnet

// A region flag clipped to a circle. Codes without a flag of their own show the neutral one.
ImageMark {
    property string code: ""
    property int size: 40

    width: size
    height: size
    circle: true
    source: "qrc:/Quillnet/assets/flags/" + (code.length > 0 ? code.toLowerCase() : "_generic") + ".svg"
    fallback: "qrc:/Quillnet/assets/flags/_generic.svg"
}
