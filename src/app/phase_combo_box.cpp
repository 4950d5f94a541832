#include "app/phase_combo_box.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QStyledItemDelegate>

namespace tovantra::app {

namespace {

class PhaseItemDelegate : public QStyledItemDelegate {
 public:
  explicit PhaseItemDelegate(PhaseComboBox* box) : QStyledItemDelegate(box), box_(box) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    if (!box_->drawItem()) return;
    painter->save();
    painter->setFont(box_->font());
    box_->drawItem()(*painter, index.row(), option.rect, option.state & QStyle::State_Selected);
    painter->restore();
  }

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    return {QStyledItemDelegate::sizeHint(option, index).width(), PhaseComboBox::kItemHeight};
  }

 private:
  PhaseComboBox* box_;
};

}  // namespace

PhaseComboBox::PhaseComboBox(QWidget* parent) : QComboBox(parent) {
  setEditable(false);
  setItemDelegate(new PhaseItemDelegate(this));
}

// The closed box shows its current entry the way the list draws it, strike-out included.
void PhaseComboBox::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  QStyleOptionComboBox option;
  initStyleOption(&option);
  option.currentText.clear();
  painter.drawComplexControl(QStyle::CC_ComboBox, option);
  if (!draw_ || currentIndex() < 0) return;
  const QRect field =
      style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
  QRect entry(field.left(), field.top() + (field.height() - kItemHeight) / 2, field.width(),
              kItemHeight);
  painter.setFont(font());
  draw_(painter, currentIndex(), entry, false);
}

}  // namespace tovantra::app
