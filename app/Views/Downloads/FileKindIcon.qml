import QtQuick

// The downloads browser's line icons, in any colour: "folder", "folder_open", "attach", "document",
// "delete", "check", "forward" (mirrored in right-to-left layouts).
Canvas {
    id: icon
    property string name: "document"
    property color color: "black"
    property bool mirrored: false
    implicitWidth: 24
    implicitHeight: 24
    antialiasing: true
    onNameChanged: requestPaint()
    onColorChanged: requestPaint()
    onWidthChanged: requestPaint()
    onHeightChanged: requestPaint()
    onMirroredChanged: requestPaint()

    onPaint: {
        const ctx = getContext("2d");
        const s = Math.min(width, height);
        ctx.reset();
        ctx.strokeStyle = color;
        ctx.fillStyle = color;
        ctx.lineWidth = Math.max(1.5, s / 14);
        ctx.lineCap = "round";
        ctx.lineJoin = "round";
        switch (name) {
        case "folder":
            ctx.beginPath(); ctx.moveTo(s * 0.08, s * 0.22); ctx.lineTo(s * 0.4, s * 0.22); ctx.lineTo(s * 0.48, s * 0.32);
            ctx.lineTo(s * 0.92, s * 0.32); ctx.lineTo(s * 0.92, s * 0.82); ctx.lineTo(s * 0.08, s * 0.82); ctx.closePath();
            ctx.fill(); break;
        case "folder_open":
            ctx.beginPath(); ctx.moveTo(s * 0.08, s * 0.2); ctx.lineTo(s * 0.38, s * 0.2); ctx.lineTo(s * 0.46, s * 0.3);
            ctx.lineTo(s * 0.84, s * 0.3); ctx.lineTo(s * 0.84, s * 0.42); ctx.stroke();
            ctx.beginPath(); ctx.moveTo(s * 0.08, s * 0.2); ctx.lineTo(s * 0.08, s * 0.82); ctx.lineTo(s * 0.8, s * 0.82);
            ctx.lineTo(s * 0.96, s * 0.42); ctx.lineTo(s * 0.24, s * 0.42); ctx.lineTo(s * 0.08, s * 0.82); ctx.stroke(); break;
        case "attach":
            ctx.beginPath(); ctx.moveTo(s * 0.62, s * 0.3); ctx.lineTo(s * 0.62, s * 0.7);
            ctx.arc(s * 0.5, s * 0.7, s * 0.12, 0, Math.PI); ctx.lineTo(s * 0.38, s * 0.22);
            ctx.arc(s * 0.53, s * 0.22, s * 0.15, Math.PI, 0); ctx.lineTo(s * 0.68, s * 0.74);
            ctx.arc(s * 0.5, s * 0.74, s * 0.18, 0, Math.PI); ctx.lineTo(s * 0.32, s * 0.35); ctx.stroke(); break;
        case "document":
            ctx.beginPath(); ctx.moveTo(s * 0.22, s * 0.08); ctx.lineTo(s * 0.6, s * 0.08); ctx.lineTo(s * 0.8, s * 0.28);
            ctx.lineTo(s * 0.8, s * 0.92); ctx.lineTo(s * 0.22, s * 0.92); ctx.closePath(); ctx.stroke();
            ctx.beginPath(); ctx.moveTo(s * 0.6, s * 0.08); ctx.lineTo(s * 0.6, s * 0.28); ctx.lineTo(s * 0.8, s * 0.28); ctx.stroke();
            ctx.beginPath(); ctx.moveTo(s * 0.34, s * 0.5); ctx.lineTo(s * 0.68, s * 0.5);
            ctx.moveTo(s * 0.34, s * 0.68); ctx.lineTo(s * 0.68, s * 0.68); ctx.stroke(); break;
        case "delete":
            ctx.beginPath(); ctx.moveTo(s * 0.16, s * 0.24); ctx.lineTo(s * 0.84, s * 0.24);
            ctx.moveTo(s * 0.4, s * 0.24); ctx.lineTo(s * 0.42, s * 0.12); ctx.lineTo(s * 0.58, s * 0.12); ctx.lineTo(s * 0.6, s * 0.24);
            ctx.stroke();
            ctx.beginPath(); ctx.moveTo(s * 0.24, s * 0.3); ctx.lineTo(s * 0.3, s * 0.9); ctx.lineTo(s * 0.7, s * 0.9);
            ctx.lineTo(s * 0.76, s * 0.3); ctx.stroke();
            ctx.beginPath(); ctx.moveTo(s * 0.43, s * 0.42); ctx.lineTo(s * 0.43, s * 0.78);
            ctx.moveTo(s * 0.57, s * 0.42); ctx.lineTo(s * 0.57, s * 0.78); ctx.stroke(); break;
        case "check":
            ctx.beginPath(); ctx.moveTo(s * 0.22, s * 0.52); ctx.lineTo(s * 0.42, s * 0.72); ctx.lineTo(s * 0.8, s * 0.3);
            ctx.stroke(); break;
        case "forward": {
            const l = mirrored;
            ctx.beginPath();
            ctx.moveTo(s * (l ? 0.62 : 0.38), s * 0.2); ctx.lineTo(s * (l ? 0.32 : 0.68), s * 0.5);
            ctx.lineTo(s * (l ? 0.62 : 0.38), s * 0.8); ctx.stroke(); break;
        }
        }
    }
}
