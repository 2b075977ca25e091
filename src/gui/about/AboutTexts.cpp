/*
 * Supplies the About dialog's fixed texts: a caption stamped with the date and time this file was
 * compiled, and a plain-text warning notice followed by the change history.
 */
#include "AboutTexts.h"

namespace calvane {

QString aboutCaption() {
    // __DATE__ and __TIME__ are fixed when this file is compiled, so the caption changes only when
    // this file is rebuilt, not on every build of the program.
    return QStringLiteral("Update 3.0.0.0 -- ") + QLatin1String(__DATE__) + QLatin1Char(' ') +
           QLatin1String(__TIME__);
}

QString aboutNotice() {
    // Plain text with \n line breaks and blank lines between paragraphs, shown as it is in a
    // read-only plain text box.
    return QStringLiteral(
        "WARNING\n"
        "\n"
        "Calvane changes the calibration of an engine computer. A wrong value in fuel, "
        "spark, airflow, limiter or transmission data can make an engine run lean, knock, "
        "overheat or overspeed, and can damage the engine, the exhaust catalyst or the "
        "transmission beyond repair. Changed calibrations may also make a vehicle unfit for "
        "use on public roads or break emission rules where you live.\n"
        "\n"
        "You use this program and every file it writes entirely at your own risk. No one "
        "connected with Calvane accepts any liability for damage or injury that follows "
        "from its use.\n"
        "\n"
        "Always keep an unchanged copy of the original bin read from your engine computer, "
        "in a safe place away from your working files, so that you can go back to the "
        "stock calibration at any time. Check every change on a dynamometer or with a "
        "wide-band oxygen sensor before driving.\n"
        "\n"
        "CHANGE HISTORY\n"
        "\n"
        "3.0.0.0\n"
        "- Bins of one, two and four banks open in their own editor windows; strategies "
        "are recognised and matched to definition files by name or through the link list.\n"
        "- Every save also writes the burner images for external chip programmers.\n"
        "- Definition files are read plain or scrambled and always stored scrambled.\n"
        "- Settings are kept per user; serial ports can be mapped to any device.\n");
}

} // namespace calvane
