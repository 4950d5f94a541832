#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QUuid>
#include <QWidget>
#include <csignal>

#include "app/gradient.h"
#include "app/gradient_tool_bar.h"
#include "app/single_instance.h"
#include "app/splash_panel.h"
#include "app/termination.h"

namespace tovantra::app {
namespace {

TEST(Gradient, ColoursFollowTheirRules) {
  EXPECT_EQ(DarkerColor(QColor(200, 100, 10), 0.65), QColor(130, 65, 7));
  EXPECT_EQ(DarkerColor(QColor(200, 100, 10), 2.0), QColor(255, 200, 20));
  EXPECT_EQ(DarkerColor(QColor(200, 100, 10), -0.1), QColor(0, 0, 0));

  const QColor white(255, 255, 255), dark(100, 50, 0);
  struct Case {
    int position, start, end;
    QColor expected;
  };
  const Case cases[] = {
      {0, 0, 10, white}, {10, 0, 10, dark}, {5, 0, 10, QColor(178, 153, 128)}, {-1, 0, 10, white},
      {11, 0, 10, dark}, {3, 3, 3, white},  {1, 0, 3, QColor(203, 187, 170)},
  };
  for (const Case& c : cases)
    EXPECT_EQ(GradientColor(white, dark, c.position, c.start, c.end), c.expected)
        << c.position << " in " << c.start << ".." << c.end;
}

TEST(Gradient, TheToolBarRunsFromWhiteToTheDarkenedMenuColour) {
  GradientToolBar bar;
  QImage image(40, 29, QImage::Format_RGB32);
  image.fill(Qt::red);
  QPainter painter(&image);
  bar.ToolBarCustomDraw(painter, QRect(0, 0, 40, 0));  // no height: nothing painted
  EXPECT_EQ(image.pixelColor(5, 0), QColor(Qt::red));
  bar.ToolBarCustomDraw(painter, QRect(0, 0, 40, 29));
  painter.end();
  const QColor menu = QApplication::palette("QMenu").color(QPalette::Window);
  EXPECT_EQ(image.pixelColor(5, 0), QColor(Qt::white));
  EXPECT_EQ(image.pixelColor(39, 28), GradientColor(Qt::white, DarkerColor(menu, 0.65), 28, 0, 29));
}

TEST(SplashPanel, CentresTheLogoAndStacksTheTextsUnderIt) {
  TSplashPanel panel;
  panel.show();  // a shown panel lays itself out on every resize
  panel.resize(500, 400);
  panel.setMyTitle("Quantiv export to VANTRA ERP");
  panel.setMyCopyright("Copyright line");
  panel.setMyVersion("1.0.0.0");
  panel.setMyLogo(QImage(420, 190, QImage::Format_RGB32));
  auto* image = panel.findChild<QLabel*>("SplashImage");
  auto* title = panel.findChild<QLabel*>("SplashTitle");
  auto* copyright = panel.findChild<QLabel*>("SplashCopyright");
  auto* version = panel.findChild<QLabel*>("SplashVersion");
  EXPECT_EQ(image->geometry(), QRect(40, 105, 420, 190));
  EXPECT_EQ(title->y(), 295);
  EXPECT_EQ(title->x(), (500 - title->width()) / 2);
  EXPECT_EQ(title->text(), "Quantiv export to VANTRA ERP");
  EXPECT_EQ(copyright->y(), 295 + title->height() + 4);
  EXPECT_EQ(copyright->x(), (500 - copyright->width()) / 2);
  EXPECT_EQ(version->y(), copyright->y() + 20);
  EXPECT_EQ(version->x(), copyright->x());

  panel.resize(300, 100);  // smaller than the picture: the picture is cut to the panel
  EXPECT_EQ(image->geometry(), QRect(0, 0, 300, 100));
}

TEST(SingleInstance, ALaterCopyStandsDownAndCallsTheFirstToTheFront) {
  const QString key = "toVANTRA-test-" + QUuid::createUuid().toString(QUuid::Id128);
  SingleInstance first(key);
  ASSERT_TRUE(first.TryBecomeFirst());
  QSignalSpy raised(&first, &SingleInstance::ActivationRequested);

  SingleInstance second(key);
  EXPECT_FALSE(second.TryBecomeFirst());
  EXPECT_TRUE(second.SignalFirst());
  EXPECT_TRUE(QTest::qWaitFor([&] { return raised.count() == 1; }));
}

TEST(Termination, AStopRequestClosesTheWindowLikeTheUserWould) {
  QWidget window;
  window.show();
  CloseOnTermination(&window);
  ASSERT_EQ(std::raise(SIGTERM), 0);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !window.isVisible(); }));
}

}  // namespace
}  // namespace tovantra::app
