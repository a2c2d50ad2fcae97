#pragma once
// For the screenshot tests: the main window shown at a fixed place as a
// container leaves it once its first page shows (document commands on,
// control bar, side page list of twelve pages with the first selected).
#include <QFrame>
#include <QListWidget>
#include <QString>
#include <QTest>
#include <gtest/gtest.h>

#include "app/document_state.h"
#include "mainwindow/frm_main.h"

namespace folivant::testing {

inline void ShowAsAContainerLeavesIt(frmMain& window) {
  window.setGeometry(40, 40, 900, 620);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  DocumentKind = kDocumentContainer;
  window.EnableDocumentCommands();
  for (int page = 1; page <= 12; ++page) {
    window.List_FP->addItem(QString("Saga 1/page %1.jpg").arg(page, 3, 10, QChar('0')));
  }
  window.List_FP->item(0)->setSelected(true);
  window.frmControles->show();
  window.pct_FP->show();
  window.pct_FPVisible = true;
}

}  // namespace folivant::testing
