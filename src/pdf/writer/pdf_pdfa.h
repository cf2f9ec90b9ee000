#pragma once

// Archival (PDF/A) parts of a document: the structure tree root with its role
// map, the XMP metadata stream and the sRGB output intent.

#include <QByteArray>
#include <QString>

namespace ledgrove {

class TPDFExport;

// Each writes its objects at the output's current position and sets the
// matching object number on the filter (FStructId, FMetaFileId,
// FColorProfileId).
void EmitStructTreeRoot(TPDFExport& document);
void EmitMetadata(TPDFExport& document);
void EmitOutputIntent(TPDFExport& document);

// The built-in XMP packet template with the placeholders {0} to {10}.
QByteArray PdfAMetadataTemplate();

// The values that go into the template's placeholders.
struct PdfAMetadataValues {
    QString creator;    // {0}
    QString subject;    // {1}
    QString title;      // {2}
    QByteArray date;    // {3}, already in XMP date form
    QString keywords;   // {4}
    QString producer;   // {5}
    QByteArray fileId;  // {6} and {7}
    QString author;     // {10}: the document's author (dc:creator)
};

// Fills every placeholder of the template once; text values are inserted
// as typed, escaped for XML and encoded as UTF-8, and never filled again.
// {8} is the part (2), {9} the conformance level (B).
QByteArray FillMetadataTemplate(const QByteArray& metadata, const PdfAMetadataValues& values);

// XMP date of a local moment: yyyy-MM-ddTHH:mm:ss and the given UTC offset
// as +HH:MM or -HH:MM.
QByteArray XmpDateText(double localMoment, int utcOffsetSeconds);
// Offset of the local time zone at a local moment, in seconds.
int LocalUtcOffset(double localMoment);

// A version 2 ICC profile of the standard sRGB IEC61966-2.1 colour space.
const QByteArray& SrgbIccProfile();

}  // namespace ledgrove
