// The checked readers of player values: the right type is read, any other
// type and any value past the size bounds is absent.
#include "media/mpris_values.h"

#include <QDBusVariant>
#include <gtest/gtest.h>

namespace folivant {
namespace {

QStringList Names(qsizetype count, qsizetype length) { return QStringList(count, QString(length, u'n')); }

TEST(PlayerValues, OnlyTheirOwnTypeIsRead) {
  const QVariant text = QString("Paused");
  const QVariant names = QStringList{"A", "B"};
  const QVariant map = QVariantMap{{"xesam:title", "Song"}};
  const QVariant number = 3;
  const QVariant real = 0.25;
  const QVariant none;

  EXPECT_EQ(ReadText(text), QString("Paused"));
  for (const QVariant& other : {names, map, number, real, none}) EXPECT_FALSE(ReadText(other)) << other.typeName();

  EXPECT_EQ(ReadTextList(names), (QStringList{"A", "B"}));
  EXPECT_EQ(ReadTextList(text), QStringList{"Paused"});  // a lone name
  for (const QVariant& other : {map, number, real, none}) EXPECT_FALSE(ReadTextList(other)) << other.typeName();

  EXPECT_EQ(ReadVariantMap(map), map.toMap());
  for (const QVariant& other : {text, names, number, real, none}) EXPECT_FALSE(ReadVariantMap(other));

  EXPECT_EQ(ReadDouble(real), 0.25);
  for (const QVariant& other : {text, names, map, number, none}) EXPECT_FALSE(ReadDouble(other));

  EXPECT_EQ(ReadInteger(number), 3);
  for (const QVariant& other : {text, names, map, real, none}) EXPECT_FALSE(ReadInteger(other));
  // Every D-Bus integer width, as long as the value fits.
  EXPECT_EQ(ReadInteger(QVariant::fromValue<uchar>(7)), 7);
  EXPECT_EQ(ReadInteger(QVariant::fromValue<short>(-7)), -7);
  EXPECT_EQ(ReadInteger(QVariant::fromValue<ushort>(7)), 7);
  EXPECT_EQ(ReadInteger(QVariant::fromValue<uint>(7)), 7);
  EXPECT_EQ(ReadInteger(QVariant::fromValue<qlonglong>(-7)), -7);
  EXPECT_EQ(ReadInteger(QVariant::fromValue<qulonglong>(7)), 7);
  EXPECT_FALSE(ReadInteger(QVariant::fromValue<qlonglong>(qlonglong{1} << 40)));
  EXPECT_FALSE(ReadInteger(QVariant::fromValue<qlonglong>(-(qlonglong{1} << 40))));
  EXPECT_FALSE(ReadInteger(QVariant::fromValue<uint>(0x80000000u)));

  // A variant is opened once; its content is then read as any value.
  EXPECT_EQ(ReadText(Unwrapped(QVariant::fromValue(QDBusVariant(text)))), QString("Paused"));
  EXPECT_FALSE(ReadText(QVariant::fromValue(QDBusVariant(text))));
  EXPECT_EQ(Unwrapped(number), number);
}

TEST(PlayerValues, AFieldPastTheSizeBoundsIsAbsent) {
  EXPECT_TRUE(ReadText(QString(kMaxPlayerText, u'x')));
  EXPECT_FALSE(ReadText(QString(kMaxPlayerText + 1, u'x')));
  EXPECT_FALSE(ReadTextList(QString(kMaxPlayerText + 1, u'x')));

  struct Case {
    qsizetype count, length;
    bool read;
  };
  const Case cases[] = {
      {kMaxPlayerNames, 1, true},          // the most names
      {kMaxPlayerNames + 1, 0, false},     // one more, even empty
      {2, kMaxPlayerText / 2, true},       // the most characters in all
      {2, kMaxPlayerText / 2 + 1, false},  // one more
      {1, kMaxPlayerText + 1, false},      // one name too long
      {100000, 200, false},                // a player's absurd list
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.count << " names of " << c.length);
    const std::optional<QStringList> names = ReadTextList(Names(c.count, c.length));
    EXPECT_EQ(names.has_value(), c.read);
    if (names) {
      EXPECT_EQ(names->size(), c.count);
    }
  }
}

}  // namespace
}  // namespace folivant
