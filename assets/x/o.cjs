/* Tessaline skin: a calm teal frame with amber accents. */
QPushButton {
    color: #0c404a;
    background-color: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ffffff, stop:1 #dde9ea);
    border: 1px solid #5f9aa2;
    border-radius: 4px;
    padding: 2px 8px;
}
QPushButton:hover {
    background-color: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #fff8e6, stop:1 #f6dfa6);
    border-color: #c98a12;
}
QPushButton:pressed {
    background-color: #f2b035;
}
QPushButton:focus {
    border: 2px solid #166e7a;
}
/* After :hover and :focus, so a disabled button never looks ready. */
QPushButton:disabled {
    color: #8fa6a9;
    background-color: #eef2f2;
    border: 1px solid #c3d3d5;
}
QTreeView {
    background-color: #ffffff;
    alternate-background-color: #f5f9f9;
    border: 1px solid #5f9aa2;
    selection-background-color: #166e7a;
    selection-color: #ffffff;
}
QHeaderView::section {
    color: #ffffff;
    background-color: #166e7a;
    border: none;
    border-right: 1px solid #0c404a;
    padding: 3px 6px;
}
QProgressBar {
    color: #0c404a;
    background-color: #ffffff;
    border: 1px solid #5f9aa2;
    border-radius: 4px;
    text-align: center;
}
QProgressBar::chunk {
    background-color: #f2b035;
    border-radius: 3px;
}
QToolTip {
    color: #0c404a;
    background-color: #fff8e6;
    border: 1px solid #c98a12;
}
