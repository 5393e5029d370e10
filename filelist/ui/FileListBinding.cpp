// SPDX-License-Identifier: Apache-2.0
#include "filelist/ui/FileListBinding.h"

#include <QPushButton>

#include "filelist/FileListHandlers.h"
#include "filelist/ui/FileListView.h"
#include "widgets/MainWindowControls.h"

namespace tess {

FileListHandlers* bindFileList(const MainWindowControls& c) {
    auto* handlers = new FileListHandlers(*c.fileList, *c.state, c.window);
    FileListView* view = c.listView1;
    // selectedPosition is read when the signal fires, so Delete and double-click act on the row
    // selected at that moment, or on 0 when none is.
    QObject::connect(view, &FileListView::keyDown, handlers, [handlers, view](int key) {
        handlers->ListView1_KeyDown(key, view->selectedPosition());
    });
    // Because handlers is the context object of every connection, Qt stops calling these lambdas
    // and slots once handlers is destroyed.
    QObject::connect(view, qOverload<>(&FileListView::doubleClicked), handlers,
                     [handlers, view] { handlers->ListView1_DblClick(view->selectedPosition()); });
    // filesDropped reaches ListView1_OLEDragDrop from the event loop after the drop has ended,
    // because the view emits it through a queued call.
    QObject::connect(view, &FileListView::filesDropped, handlers,
                     &FileListHandlers::ListView1_OLEDragDrop);
    QObject::connect(c.pushButton1, &QPushButton::clicked, handlers,
                     &FileListHandlers::PushButton1_Click);
    QObject::connect(c.pushButton4, &QPushButton::clicked, handlers,
                     &FileListHandlers::PushButton4_Click);
    QObject::connect(c.pushButton6, &QPushButton::clicked, handlers,
                     &FileListHandlers::PushButton6_Click);
    QObject::connect(c.pushButton7, &QPushButton::clicked, handlers,
                     &FileListHandlers::PushButton7_Click);
    return handlers;
}

}  // namespace tess
