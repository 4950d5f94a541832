// The phase selector: a drop-down list whose entries, closed or open, are drawn by the main
// window (exported phases struck out).
#pragma once

#include <QComboBox>
#include <functional>

namespace tovantra::app {

class PhaseComboBox : public QComboBox {
  Q_OBJECT
 public:
  static constexpr int kItemHeight = 20;
  using DrawItem =
      std::function<void(QPainter& painter, int index, const QRect& rect, bool selected)>;

  explicit PhaseComboBox(QWidget* parent = nullptr);
  void SetDrawItem(DrawItem draw) { draw_ = std::move(draw); }
  const DrawItem& drawItem() const { return draw_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  DrawItem draw_;
};

}  // namespace tovantra::app
