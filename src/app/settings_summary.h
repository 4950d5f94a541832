// What the About box tells support: the product's texts and the settings and folders in use.
// No windows here, so that every line can be checked on its own.
#pragma once

#include <QString>
#include <QStringList>

#include "core/app_rec.h"
#include "environment/quantiv_rec.h"
#include "platform/version.h"
#include "staging/proj_rec.h"

namespace tovantra::app {

QString YesNo(bool value);

// The texts of the box's labels; a missing version text leaves only its prefix.
struct AboutTexts {
  QString ProductName;
  QString Version;
  QString Compiled;
  QString Copyright;
  QString Comments;
};
AboutTexts AboutLabelTexts(const platform::VersionInfo& version, const QString& compiled);

// The summary, one entry per line. The project lines name the last project opened, also when
// it is no longer active.
QStringList SettingsSummary(const core::TAppRec& app, const environment::TQuantivRec& quantiv,
                            const staging::TProjRec& proj);

}  // namespace tovantra::app
