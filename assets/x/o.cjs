/* Norvale's skin: a Qt style sheet that start-up applies to the main window
   when this file stands beside the program as x/o.cjs. Fonts are left to the
   window; the sheet sets only colours, borders and corners. */

QPushButton {
    color: #12475c;
    background-color: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 #ffffff, stop: 1 #e3edf1);
    border: 1px solid #8fb3c2;
    border-radius: 4px;
    padding: 1px 6px;
}
QPushButton:hover {
    background-color: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 #ffffff, stop: 1 #fbe6c4);
    border-color: #e09a2c;
}
QPushButton:pressed {
    background-color: #f6d59e;
    border-color: #c97d12;
}
QPushButton:focus {
    border-color: #1f6f8b;
}

QGroupBox {
    border: 1px solid #9bb8c4;
    border-radius: 5px;
    margin-top: 8px;
}
QGroupBox::title {
    subcontrol-origin: margin;
    left: 10px;
    padding: 0 4px;
    color: #12475c;
}

QLineEdit {
    border: 1px solid #9bb8c4;
    border-radius: 3px;
    padding: 1px 4px;
    background: #ffffff;
    selection-background-color: #1f6f8b;
    selection-color: #ffffff;
}
QLineEdit:focus {
    border-color: #1f6f8b;
}

QTreeView {
    border: 1px solid #9bb8c4;
    background: #ffffff;
    selection-background-color: #1f6f8b;
    selection-color: #ffffff;
}
QHeaderView::section {
    background-color: #e3edf1;
    color: #12475c;
    border: none;
    border-right: 1px solid #b9cfd8;
    border-bottom: 1px solid #9bb8c4;
    padding: 2px 6px;
}
