/*
 * Checks the conversions between typed text and numbers, and between bytes and text, in both
 * directions. The tables list which spellings are accepted and which are refused, and refusals are
 * compared down to the message of the Error raised. The decimal separator is state shared by the
 * conversions, so a test that needs a particular one sets it before converting, and it is reset
 * after each row. StrToSingle is measured against StrToFloat to show that it rounds once, and one
 * test follows such a number through ValuePanel and PackChannel to the packed bytes.
 */
#include "conversions.h"
#include "error.h"

#include "packing.h"
#include "value_panel.h"
#include "support/setting_key.h"

#include <QTest>

#include <bit>
#include <limits>

using namespace korva;

class TestConversions : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QtTest calls this after each data row, also after a failed one, so a comma set by one row
    // cannot change how the next is read.
    void cleanup() { resetDecimalSeparator(); }

    // Where "valid" is false the value is only a filler and is not compared.
    void strToInt_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<int>("value");
        QTest::newRow("plain") << "42" << true << 42;
        QTest::newRow("leading blanks") << "   12" << true << 12;
        QTest::newRow("minus") << "-1" << true << -1;
        QTest::newRow("plus") << "+7" << true << 7;
        QTest::newRow("leading zeros") << "007" << true << 7;
        QTest::newRow("max") << "2147483647" << true << std::numeric_limits<int>::max();
        QTest::newRow("min") << "-2147483648" << true << std::numeric_limits<int>::min();
        QTest::newRow("dollar hex") << "$1F" << true << 31;
        QTest::newRow("x hex") << "x1f" << true << 31;
        QTest::newRow("X hex") << "XEE" << true << 238;
        QTest::newRow("0x hex") << "0x10" << true << 16;
        QTest::newRow("0X hex") << "0X10" << true << 16;
        // Hex digits fill the 32 bits of the int as they stand, so FFFFFFFF is -1, while the
        // decimal 2147483648 further down is out of range. A ninth digit is refused.
        QTest::newRow("eight hex digits wrap") << "xFFFFFFFF" << true << -1;
        // The sign belongs before the prefix: "-$10" is 16 negated, but "x-12" is refused.
        QTest::newRow("signed hex") << "-$10" << true << -16;
        QTest::newRow("hex after blanks") << "  $ff" << true << 255;
        QTest::newRow("empty") << "" << false << 0;
        QTest::newRow("blanks only") << "   " << false << 0;
        QTest::newRow("sign only") << "-" << false << 0;
        // Blanks are allowed in front but not behind, unlike in StrToFloat, which takes them on
        // both sides.
        QTest::newRow("trailing blank") << "12 " << false << 0;
        QTest::newRow("decimal point") << "1.5" << false << 0;
        QTest::newRow("blank after sign") << "- 1" << false << 0;
        QTest::newRow("too big") << "2147483648" << false << 0;
        QTest::newRow("too small") << "-2147483649" << false << 0;
        QTest::newRow("huge") << "99999999999999999999" << false << 0;
        QTest::newRow("prefix only") << "x" << false << 0;
        QTest::newRow("0x only") << "0x" << false << 0;
        QTest::newRow("nine hex digits") << "x123456789" << false << 0;
        QTest::newRow("sign after prefix") << "x-12" << false << 0;
        QTest::newRow("blank after prefix") << "x 12" << false << 0;
        QTest::newRow("second prefix") << "x0x12" << false << 0;
        QTest::newRow("not hex") << "xG1" << false << 0;
        QTest::newRow("letters") << "abc" << false << 0;
        // Only ASCII digits count, so a check such as QChar::isDigit would let too much through.
        QTest::newRow("wide digits") << QString::fromUtf8("\xEF\xBC\x91") << false << 0;
    }

    void strToInt()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(int, value);
        if (valid) {
            QCOMPARE(StrToInt(text), value);
        } else {
            try {
                StrToInt(text);
                QFAIL("no error raised");
            } catch (const Error &e) {
                // The message quotes the text exactly as typed, blanks included: "12 " gives "'12
                // ' is not a valid integer value".
                QCOMPARE(e.message(), QStringLiteral("'%1' is not a valid integer value").arg(text));
            }
        }
    }

    void strToFloat_data()
    {
        QTest::addColumn<QString>("separator");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<double>("value");
        QTest::newRow("point") << "." << "8.0" << true << 8.0;
        QTest::newRow("blanks around") << "." << "  -3.5  " << true << -3.5;
        QTest::newRow("integer") << "." << "215" << true << 215.0;
        QTest::newRow("no leading digit") << "." << ".5" << true << 0.5;
        QTest::newRow("no trailing digit") << "." << "5." << true << 5.0;
        QTest::newRow("exponent") << "." << "1e3" << true << 1000.0;
        QTest::newRow("signed exponent") << "." << "2.5E-1" << true << 0.25;
        // Too small a number becomes zero without an error; too large a one, as in "beyond
        // double", is refused.
        QTest::newRow("tiny is zero") << "." << "1e-400" << true << 0.0;
        QTest::newRow("largest single") << "." << "3.4e38" << true << 3.4e38;
        QTest::newRow("comma locale, comma") << "," << "1,5" << true << 1.5;
        // A point is accepted next to the locale's comma, but with a point as separator a comma is
        // refused.
        QTest::newRow("comma locale, point") << "," << "0.1" << true << 0.1;
        QTest::newRow("empty") << "." << "" << false << 0.0;
        QTest::newRow("letters") << "." << "abc" << false << 0.0;
        QTest::newRow("two points") << "." << "1.2.3" << false << 0.0;
        QTest::newRow("bare exponent") << "." << "1e" << false << 0.0;
        QTest::newRow("sign only") << "." << "-" << false << 0.0;
        QTest::newRow("comma in point locale") << "." << "1,5" << false << 0.0;
        // The result is a double, yet its range is that of a float, whose largest value is about
        // 3.4028e38. So 3.4e38 passes and 3.5e38 does not.
        QTest::newRow("beyond single precision") << "." << "3.5e38" << false << 0.0;
        QTest::newRow("beyond double") << "." << "1e400" << false << 0.0;
        QTest::newRow("nan") << "." << "nan" << false << 0.0;
        QTest::newRow("inf") << "." << "inf" << false << 0.0;
        QTest::newRow("hex") << "." << "0x10" << false << 0.0;
        QTest::newRow("inner blank") << "." << "1 000" << false << 0.0;
    }

    void strToFloat()
    {
        QFETCH(QString, separator);
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(double, value);
        setDecimalSeparator(separator.front());
        if (valid) {
            // QCOMPARE treats doubles as equal when they are merely very close. Exact results are
            // checked on the bits, in strToSingle.
            QCOMPARE(StrToFloat(text), value);
        } else {
            try {
                StrToFloat(text);
                QFAIL("no error raised");
            } catch (const Error &e) {
                QCOMPARE(e.message(), QStringLiteral("'%1' is not a valid floating point value").arg(text));
            }
        }
    }

    // A typed number becomes the nearest single-precision value in one
    // rounding. The first rows are texts that, read as a double first, land
    // exactly halfway between two floats and then round to the wrong one.
    void strToSingle_data()
    {
        QTest::addColumn<QString>("separator");
        QTest::addColumn<QString>("text");
        QTest::addColumn<quint32>("bits");
        QTest::addColumn<bool>("twiceRoundedDiffers");
        // The halfway point between 1 (0x3F800000) and the next float (0x3F800001) is
        // 1.000000059604644775390625. The text lies just above it, so the upper float is right. As
        // a double it lands exactly on the halfway point, and the tie then goes to the even
        // neighbour, 0x3F800000.
        QTest::newRow("just above a halfway point") << "." << "1.000000059604644776" << 0x3F800001u << true;
        // The reverse case: the text lies just below the point between 0x3F800001 and 0x3F800002,
        // and rounding twice would go up to the even 0x3F800002.
        QTest::newRow("just below a halfway point") << "." << "1.0000001788139343" << 0x3F800001u << true;
        QTest::newRow("eight, one unit up") << "." << "8.00000047683715821" << 0x41000001u << true;
        QTest::newRow("negative") << "." << "-1.000000059604644776" << 0xBF800001u << true;
        QTest::newRow("comma locale") << "," << "  1,000000059604644776 " << 0x3F800001u << true;
        QTest::newRow("0.1") << "." << "0.1" << 0x3DCCCCCDu << false;
        QTest::newRow("largest single") << "." << "3.4e38" << std::bit_cast<quint32>(3.4e38f) << false;
        QTest::newRow("below range is zero") << "." << "1e-50" << 0x00000000u << false;
        // -1e-50 is too small for a float but not for a double, and gives minus zero. -1e-400 in
        // the next row is too small even for a double and gives plain zero.
        QTest::newRow("negative below range keeps its sign") << "." << "-1e-50" << 0x80000000u << false;
        QTest::newRow("far below range is zero") << "." << "-1e-400" << 0x00000000u << false;
    }

    void strToSingle()
    {
        QFETCH(QString, separator);
        QFETCH(QString, text);
        QFETCH(quint32, bits);
        QFETCH(bool, twiceRoundedDiffers);
        setDecimalSeparator(separator.front());
        // Comparing bits catches an error of one unit in the last place and tells minus zero from
        // zero, which comparing values would not.
        QCOMPARE(std::bit_cast<quint32>(StrToSingle(text)), bits);
        // This checks the row itself: where the flag is true, going through a double must really
        // give another float, otherwise the row would prove nothing about single rounding.
        QCOMPARE(std::bit_cast<quint32>(static_cast<float>(StrToFloat(text))) != bits, twiceRoundedDiffers);
    }

    void strToSingleRefusesAsStrToFloat_data()
    {
        QTest::addColumn<QString>("text");
        // No separator is set for these rows, so "1,5" is refused only while the separator in
        // force is a point. The last text has an exponent too long for an int.
        for (const char *text : {"", "abc", "1.2.3", "1e", "-", "1,5", "3.5e38", "1e400", "nan", "inf", "0x10",
                                 "1 000", "1e99999999999999999999"})
            QTest::newRow(text) << QString::fromLatin1(text);
    }

    void strToSingleRefusesAsStrToFloat()
    {
        QFETCH(QString, text);
        QVERIFY_THROWS_EXCEPTION(Error, StrToFloat(text));
        try {
            StrToSingle(text);
            QFAIL("no error raised");
        } catch (const Error &e) {
            QCOMPARE(e.message(), QStringLiteral("'%1' is not a valid floating point value").arg(text));
        }
    }

    void typedNumberPacksInOneRounding()
    {
        ValuePanel panel;
        panel.setText(setting("ch1.danger1"), QStringLiteral("1.000000059604644776"));
        // Zeroed first, so bytes that PackChannel left unwritten would show as zeros and fail the
        // comparison.
        ChannelRecord record{};
        PackChannel(panel, 0, record);
        // Low byte first, 01 00 80 3F is the float 0x3F800001; rounding twice would store 00 00 80
        // 3F. The explicit length 4 is needed because the literal contains a zero byte.
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(record.data()) + 20, 4), QByteArray("\x01\x00\x80\x3F", 4));
    }

    void formatFloat_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << double(8.0f) << "8.0";
        QTest::newRow("single 0.1") << double(0.1f) << "0.1";
        QTest::newRow("0.04 rounds down") << double(0.04f) << "0.0";
        QTest::newRow("0.06 rounds up") << double(0.06f) << "0.1";
        // What gets rounded is the stored binary value, not the decimal it was typed as. 0.05f is
        // about 0.0500000007 and goes up to 0.1, while 9.95f further down is about 9.9499998 and
        // goes down to 9.9.
        QTest::newRow("single 0.05 lies above the half") << double(0.05f) << "0.1";
        // 0.25 and -1.25 are exact in binary and so are true ties. Rounding ties to even, as
        // printf commonly does, would give 0.2 and -1.2 instead.
        QTest::newRow("exact half away from zero") << 0.25 << "0.3";
        QTest::newRow("negative half") << -1.25 << "-1.3";
        QTest::newRow("negative rounding to zero has no sign") << -0.04 << "0.0";
        QTest::newRow("carry") << 9.96 << "10.0";
        QTest::newRow("below the half") << double(9.95f) << "9.9";
        QTest::newRow("large") << 100000.0 << "100000.0";
        QTest::newRow("largest single") << double(std::numeric_limits<float>::max())
                                        << "340282346638528859811704183484516925440.0";
        QTest::newRow("negative") << -38.0 << "-38.0";
        QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN() << "NAN";
        QTest::newRow("inf") << std::numeric_limits<double>::infinity() << "INF";
        QTest::newRow("-inf") << -std::numeric_limits<double>::infinity() << "-INF";
    }

    void formatFloat()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(FormatFloat(value), text);
    }

    void formatFloatUsesTheLocaleSeparator()
    {
        setDecimalSeparator(u',');
        QCOMPARE(FormatFloat(0.5), QStringLiteral("0,5"));
        // The formatted text "12,5" must be readable again under the same separator.
        QCOMPARE(StrToFloat(FormatFloat(12.5)), 12.5);
    }

    void latin1TextsKeepEveryByte()
    {
        QByteArray all;
        // The counter is an int because a char could not reach 256. Zero is left out; bytes from
        // 128 up are the ones a UTF-8 conversion would damage.
        for (int b = 1; b < 256; ++b)
            all.append(char(b));
        QCOMPARE(textToBytes(bytesToText(all)), all);
    }
};

// No application object is created, so nothing used by these tests may depend on one.
QTEST_APPLESS_MAIN(TestConversions)
#include "tst_conversions.moc"
