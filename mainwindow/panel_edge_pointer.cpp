#include "mainwindow/panel_edge_pointer.h"

#include <QCursor>

#include "mainwindow/frm_main.h"

namespace folivant {

bool EndPanelEdgePointer(frmMain& window) {
  if (!window.testAttribute(Qt::WA_SetCursor) || window.cursor().shape() != Qt::SizeHorCursor) return false;
  window.setCursor(Qt::ArrowCursor);
  window.PanelEdgeDragActive = false;
  return true;
}

}  // namespace folivant
