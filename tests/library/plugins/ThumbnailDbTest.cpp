// The plug-in image database client against a small HTTP server of the
// test's own, and the thumbnail files it and the editor capture write.
#include "base/ProgramSettings.h"
#include "engine/hosting/PluginContainer.h"
#include "engine/graph/PlainAudioProcessor.h"
#include "engine/hosting/PluginEditorCapture.h"
#include "engine/ids/SettingsKeys.h"
#include "library/plugins/PluginDbRequest.h"
#include "library/plugins/PluginManager.h"
#include "library/plugins/ThumbnailFile.h"
#include "library/plugins/thumbnailDbAccess.h"
#include "plugins/TestPlugins.h"
#include "support/LocalHttpServer.h"
#include "support/ScriptedPrompts.h"
#include "support/TemporaryAppDataFolder.h"
#include "support/TestHelpers.h"
#include <gtest/gtest.h>
#include <cstdlib>
#include <map>

namespace
{
using Response = LocalHttpServer::Response;
using Request = LocalHttpServer::Request;

// Requests are compared with the client's own constant; the test of endpointFor spells the whole
// address out instead.
const juce::String endpointPath (PluginDbRequest::endpointPath);

// The whole picture has one colour, so a test may sample it at any point. EXPECT is used for the
// check because ASSERT returns without a value, which a function with a result does not allow.
juce::MemoryBlock encode (juce::ImageFileFormat&& format, int width, int height, juce::Colour colour)
{
    juce::Image image (juce::Image::RGB, width, height, true);
    image.clear (image.getBounds(), colour);
    juce::MemoryOutputStream out;
    EXPECT_TRUE (format.writeImageToStream (image, out));
    return out.getMemoryBlock();
}

juce::MemoryBlock jpegOf (int width, int height, juce::Colour colour = juce::Colours::orange)
{
    return encode (juce::JPEGImageFormat(), width, height, colour);
}

juce::MemoryBlock pngOf (int width, int height, juce::Colour colour = juce::Colours::orange)
{
    return encode (juce::PNGImageFormat(), width, height, colour);
}

/** A PNG whose header claims a size, followed by nothing that decodes. */
juce::MemoryBlock pngClaiming (juce::uint32 width, juce::uint32 height)
{
    auto data = pngOf (4, 4);
    auto* bytes = static_cast<juce::uint8*> (data.getData());
    // In a PNG the width starts at byte 16 and the height at byte 20, each four bytes with the
    // highest first. A width of 100000 is 0x000186A0, so bytes 16 to 19 become 00 01 86 A0. The
    // header's checksum is not recomputed, so it no longer matches.
    for (int i = 0; i < 4; ++i)
    {
        bytes[16 + i] = (juce::uint8) (width >> (24 - 8 * i));
        bytes[20 + i] = (juce::uint8) (height >> (24 - 8 * i));
    }
    return data;
}

// A uid of 0 means "not given": the id is then the hash of the name. The same name therefore gives
// the same description each time, and a test can rebuild one later to find its picture.
juce::PluginDescription typeNamed (const juce::String& name, const juce::String& format = "VST3", int uid = 0)
{
    juce::PluginDescription type;
    type.name = type.descriptiveName = name;
    type.pluginFormatName = format;
    type.manufacturerName = "Acme";
    type.fileOrIdentifier = "/nowhere/" + name;
    type.uniqueId = type.deprecatedUid = uid != 0 ? uid : name.hashCode();
    return type;
}

// A file that does not load gives a null image, and reading a pixel of that returns transparent
// black instead of crashing.
juce::Colour colourAt (const juce::File& picture, int x, int y)
{
    return juce::ImageFileFormat::loadFrom (picture).getPixelAt (x, y);
}

// Compares each channel by itself and ignores alpha. JPEG is lossy, so equality would be too
// strict: with the default tolerance a red of 255 may come back as 243, but not as 242.
bool near (juce::Colour a, juce::Colour b, int tolerance = 12)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
           && std::abs (a.getBlue() - b.getBlue()) <= tolerance;
}

/** A test's own application-support folder and image service. */
class ImageServiceTest : public ::testing::Test
{
protected:
    // Runs once the members exist, so the server already has its address. The setting serves the
    // passes that a PluginManager starts; a thread a test creates itself gets the address in
    // runPass.
    void SetUp() override { ProgramSettings::get().setValue (SettingsKeys::PluginDbServiceUrl, server.getAddress()); }

    /** Runs one pass of the thread to its end. */
    void runPass (thumbnailDbAccess& thread)
    {
        // The address, like the mode and the other fields a caller fills in, has to be set before
        // the start, because the running thread reads them.
        thread.serviceAddress = server.getAddress();
        thread.startThread();
        ASSERT_TRUE (thread.waitForThreadToExit (20000));
    }

    void runFetchPass (const juce::Array<juce::PluginDescription>& types, int timeoutMs = 20000)
    {
        // The time-out is that of a single request, not of the whole pass, which runPass gives 20
        // seconds.
        thumbnailDbAccess thread (timeoutMs);
        // JUCE's list puts each new type in front: added from the last, the
        // list holds them in the order given.
        for (int i = types.size(); --i >= 0;)
            thread.knownTypes.addType (types.getReference (i));
        thread.mode = thumbnailDbAccess::fetchMissingImages;
        runPass (thread);
    }

    /** The image service's answer to "getImage": a link to "/img/<uid>.jpg"
        on this server, whose pictures come from the pictures map. */
    void serveLinksToPictures()
    {
        // The handler looks into the map when a request comes in, so pictures added after this
        // call are served as well.
        server.setHandler ([this] (const Request& request)
        {
            if (request.path.startsWith ("/img/"))
            {
                // Asking for the count first keeps operator[] from adding an empty response for an
                // unknown name; such a name is answered with 404.
                const auto name = request.path.fromLastOccurrenceOf ("/", false, false);
                return pictures.count (name) != 0 ? pictures[name] : Response::text ("", 404);
            }
            // A query with uid 7 is answered with a link to "/img/7.jpg", which the branch above
            // then serves from pictures["7.jpg"].
            return Response::text ("{\"imgLink\":\"" + server.getAddress() + "/img/" + request.field ("uid") + ".jpg\"}");
        });
    }

    juce::StringArray paths() const
    {
        juce::StringArray all;
        for (auto& request : server.getRequests())
            all.add (request.method + " " + request.path);
        return all;
    }

    // Declared first and so destroyed last: the folder outlives the server, and the threads and
    // managers local to a test are gone before either.
    TemporaryAppDataFolder appData;
    LocalHttpServer server;
    std::map<juce::String, Response> pictures;
};
} // namespace

//==============================================================================
TEST (ThumbnailFile, IsNamedFromTheFormatAndTheHashOfTheDescriptiveName)
{
    TemporaryAppDataFolder appData;
    // Each step multiplies the hash by 31 and adds the next character: 97 for "a", 97 * 31 + 98 =
    // 3105 for "ab", 3105 * 31 + 99 = 96354 for "abc".
    EXPECT_EQ (ThumbnailFile::hashText ("abc"), "96354");
    EXPECT_EQ (ThumbnailFile::hashText (""), "0");
    EXPECT_EQ (ThumbnailFile::hashText ("Hello World"), "-862545276"); // wraps around at 32 bits
    // Counted by code point: one beyond 16 bits adds its whole value.
    EXPECT_EQ (ThumbnailFile::hashText (juce::String::charToString ((juce::juce_wchar) 0x1F600)), "128512");

    const auto file = ThumbnailFile::forDescription (typeNamed ("abc"));
    EXPECT_EQ (file, appData.getAppDataFolder().getChildFile ("Thumbnails/VST3-96354.jpg"));

    // Two types of one format and descriptive name share their picture.
    auto other = typeNamed ("abc", "VST3", 77);
    // With the id, the file and the short name changed, only the format and the descriptive name
    // still agree, and those two decide the file name.
    other.fileOrIdentifier = "/elsewhere/abc.vst3";
    other.name = "abc (copy)";
    EXPECT_EQ (ThumbnailFile::forDescription (other), file);
    EXPECT_NE (ThumbnailFile::forDescription (typeNamed ("abc", "VST")), file);
}

TEST (ThumbnailFile, FormatNamesFromTheKnownListStayPlainNamesInsideTheFolder)
{
    TemporaryAppDataFolder appData;
    // A character that does not belong in a plain file name turns into one underscore, so the six
    // characters of "../../" give six. An empty format becomes a single underscore.
    struct Case { const char* format; const char* name; };
    for (auto c : { Case { "AudioUnit", "AudioUnit-96354.jpg" }, Case { "VST", "VST-96354.jpg" },
                    Case { "../../etc", "______etc-96354.jpg" }, Case { "a/b\\c", "a_b_c-96354.jpg" },
                    Case { ".hidden", "_hidden-96354.jpg" }, Case { "", "_-96354.jpg" },
                    Case { "x:y*z?", "x_y_z_-96354.jpg" } })
    {
        const auto file = ThumbnailFile::forDescription (typeNamed ("abc", c.format));
        EXPECT_EQ (file.getFileName(), c.name) << c.format;
        // getFileName gives only the last part of a path, so the folder is compared as well: a
        // separator left in the format would show up here.
        EXPECT_EQ (file.getParentDirectory(), ThumbnailFile::getFolder()) << c.format;
    }
    const auto longName = ThumbnailFile::fileNameFor (typeNamed ("abc", juce::String::repeatedString ("V", 500)));
    // The 64 is room for the format. The 16 covers the rest at its longest: a dash, 11 characters
    // for a negative 32-bit number and 4 for ".jpg".
    EXPECT_LE (longName.length(), 64 + 16);
}

TEST (ThumbnailFile, PicturesFromOutsideAreCheckedBeforeTheyAreStored)
{
    juce::MemoryBlock stored;

    const auto jpeg = jpegOf (40, 30);
    ASSERT_TRUE (ThumbnailFile::makeThumbnailData (jpeg, stored).wasOk());
    EXPECT_EQ (stored, jpeg); // a JPEG is kept byte for byte

    // A PNG is accepted but stored as a JPEG of the same size, since the thumbnail files are all
    // named ".jpg".
    ASSERT_TRUE (ThumbnailFile::makeThumbnailData (pngOf (40, 30), stored).wasOk());
    auto asImage = juce::ImageFileFormat::loadFrom (stored.getData(), stored.getSize());
    // canUnderstand looks at the first bytes only. The stream reads the block in place without
    // copying it, and lives until the end of this statement.
    EXPECT_TRUE (juce::JPEGImageFormat().canUnderstand (*std::make_unique<juce::MemoryInputStream> (stored, false)));
    EXPECT_EQ (asImage.getBounds(), juce::Rectangle<int> (0, 0, 40, 30));

    // Twenty bytes still begin like a JPEG, so the data passes for one by its start and fails only
    // when it is decoded.
    auto truncated = jpeg;
    truncated.setSize (20);
    // One byte over the limit, with a complete JPEG at the front: a decoder could read the
    // picture, so it is the size that has to rule it out.
    auto huge = juce::MemoryBlock (ThumbnailFile::maxDownloadBytes + 1, true);
    huge.copyFrom (jpeg.getData(), 0, jpeg.getSize());

    struct Case { const char* what; juce::MemoryBlock data; };
    for (auto& c : { Case { "nothing", {} }, Case { "an HTML page", juce::MemoryBlock ("<html>no</html>", 15) },
                     Case { "a JPEG cut short", truncated }, Case { "more than the limit", huge },
                     Case { "a PNG claiming 100000 x 100000 pixels", pngClaiming (100000, 100000) },
                     Case { "a PNG claiming 5000 x 10 pixels", pngClaiming (5000, 10) },
                     Case { "a PNG claiming 0 x 10 pixels", pngClaiming (0, 10) } })
    {
        // Emptied before each case, so that a size of 0 afterwards shows that the failed call put
        // nothing out.
        stored.reset();
        EXPECT_TRUE (ThumbnailFile::makeThumbnailData (c.data, stored).failed()) << c.what;
        EXPECT_EQ (stored.getSize(), 0u) << c.what;
    }
}

TEST (PluginDbReply, IsReadFromItsFirstBrace)
{
    struct Case { const char* text; bool ok; const char* result; };
    // Anything ahead of the first brace is skipped, as the "Notice" line shows. A bracket is not
    // searched for: an array is read only when nothing but white space precedes it. Empty or blank
    // text counts as success without a value.
    for (auto c : { Case { "{\"result\":\"needit\"}", true, "needit" },
                    Case { "Notice: x in y.php\n{\"result\":\"needit\"}", true, "needit" },
                    Case { " \t\r\n[1, 2]", true, "" }, Case { "", true, "" }, Case { "  \n ", true, "" },
                    Case { "needit", false, "" }, Case { "{\"result\":", false, "" } })
    {
        juce::var reply;
        const auto parsed = parsePluginDbReply (c.text, reply);
        EXPECT_EQ (parsed.wasOk(), c.ok) << c.text;
        // Looking up a name in an array or in a void var gives a void var, whose text is empty, so
        // the check also holds where there is no "result".
        EXPECT_EQ (reply["result"].toString(), juce::String (c.result)) << c.text;
    }

    juce::var reply;
    // The bare word is a failed parse here, yet the offer test below expects it to count as a yes,
    // so the client has to recognise it apart from this parser.
    EXPECT_EQ (parsePluginDbReply ("needit", reply).getErrorMessage(), "Expected '{' or '['");
    ASSERT_TRUE (parsePluginDbReply ("x [3]", reply).failed()); // no brace: the text stays whole
    ASSERT_TRUE (parsePluginDbReply ("[3, 4]", reply).wasOk());
    EXPECT_TRUE (reply.isArray());
    // The variable still holds the array from the call before; empty text has to reset it to void,
    // not leave the old value standing.
    EXPECT_TRUE (parsePluginDbReply ("", reply).wasOk());
    EXPECT_TRUE (reply.isVoid());
}

TEST (PluginDbRequest, OnlyHttpLinksThatLookLikeWebAddressesAreFetched)
{
    struct Case { const char* link; const char* fetched; };
    for (auto c : { Case { "http://images.example.com/a.jpg", "http://images.example.com/a.jpg" },
                    Case { "https://images.example.com/a.jpg", "https://images.example.com/a.jpg" },
                    Case { "HTTP://127.0.0.1:8080/a.jpg", "HTTP://127.0.0.1:8080/a.jpg" },
                    Case { "images.example.com/a.jpg", "http://images.example.com/a.jpg" },
                    Case { "images.example.com:8080/a.jpg", "" },       // the framework test sees "com:8080"
                    Case { "images.example.info/a.jpg", "" },       // four letters after the last point
                    Case { "images.exa mple.com/a.jpg", "" },       // a space
                    Case { "http://example.com/a b.jpg", "" },
                    Case { "http://example.com/a.jpg\r\nX-Injected: 1", "" },
                    Case { "ftp://example.com/a.jpg", "" },
                    Case { "file:///etc/passwd", "" },
                    Case { "mailto:someone.com", "" },
                    Case { "user@example.com/a.jpg", "" },
                    Case { "http://", "" },
                    Case { "", "" } })
        EXPECT_EQ (PluginDbRequest::imageLinkToFetch (c.link), juce::String (c.fetched)) << c.link;
}

TEST (PluginDbRequest, TheServiceAddressComesFromTheSettingsAndMustBeHttp)
{
    struct Case { const char* address; const char* endpoint; };
    for (auto c : { Case { "http://127.0.0.1:9000", "http://127.0.0.1:9000/velarion/pluginDb/pluginDb.php" },
                    Case { " https://db.example.com/ ", "https://db.example.com/velarion/pluginDb/pluginDb.php" },
                    Case { "", "" }, Case { "db.example.com", "" }, Case { "ftp://db.example.com", "" },
                    Case { "http://", "" }, Case { "http://a b", "" } })
        EXPECT_EQ (PluginDbRequest::endpointFor (c.address), juce::String (c.endpoint)) << c.address;
}

//==============================================================================
TEST_F (ImageServiceTest, AnOfferAsksFirstAndUploadsThePictureWhenTheServiceNeedsIt)
{
    const auto picture = appData.getAppDataFolder().getChildFile ("Thumbnails/VST3-96354.jpg");
    ASSERT_TRUE (picture.getParentDirectory().createDirectory());
    ASSERT_TRUE (picture.replaceWithData (jpegOf (8, 8).getData(), jpegOf (8, 8).getSize()));

    struct Case { const char* reply; bool uploads; };
    // The service may say yes as a bare word or as the "result" of a JSON object, even behind
    // other text. The word has to match exactly: "needit!" is a no, and so are an empty object and
    // an empty reply.
    for (auto c : { Case { "needit", true }, Case { "{\"result\":\"needit\"}", true },
                    Case { "<b>Notice</b> {\"result\": \"needit\"}", true }, Case { "{\"result\":\"haveit\"}", false },
                    Case { "{}", false }, Case { "", false }, Case { "needit!", false } })
    {
        // The case is captured by value because the handler stays installed after this round's
        // loop variable is gone.
        server.setHandler ([c] (const Request& request)
        {
            return request.field ("action") == "queryPlugin" ? Response::text (c.reply) : Response::text ("{}");
        });
        // The server keeps the requests of earlier rounds, so each round counts from here.
        const auto before = server.getRequests().size();

        thumbnailDbAccess thread;
        thread.imageFile = picture;
        thread.pluginId = "VST3-abc-1a2b3c-77";
        thread.format = "VST3";
        // An ampersand separates fields in a URL-encoded form; here it shows that the value
        // arrives in one piece.
        thread.vendor = "Acme & Sons";
        thread.pluginDescription = "abc";
        thread.mode = thumbnailDbAccess::offerImage;
        runPass (thread);

        // Kept in a local because the query, the upload and the file field below all refer into
        // it.
        const auto requests = server.getRequests();
        ASSERT_EQ (requests.size() - before, c.uploads ? 2u : 1u) << c.reply;
        const auto& query = requests[before];
        EXPECT_EQ (query.method + " " + query.path, "POST " + endpointPath);
        EXPECT_EQ (query.fieldNames(),
                   juce::StringArray ({ "action", "pluginId", "format", "vendor", "pluginDescription" }));
        EXPECT_EQ (query.field ("pluginId"), "VST3-abc-1a2b3c-77");
        EXPECT_EQ (query.field ("vendor"), "Acme & Sons");

        if (c.uploads)
        {
            const auto& upload = requests.back();
            EXPECT_EQ (upload.method + " " + upload.path, "POST " + endpointPath);
            EXPECT_EQ (upload.fieldNames(), juce::StringArray ({ "action", "pluginId", "format", "vendor",
                                                                 "pluginDescription", "imageFile" }));
            EXPECT_EQ (upload.field ("action"), "uploadImage");
            EXPECT_EQ (upload.field ("pluginDescription"), "abc");
            const auto* file = upload.findField ("imageFile");
            ASSERT_NE (file, nullptr);
            EXPECT_EQ (file->contentType, "image/jpeg");
            juce::MemoryBlock onDisk;
            picture.loadFileAsData (onDisk);
            // The picture goes out byte for byte as it is on disk, without being encoded again.
            EXPECT_EQ (file->data, onDisk);
        }
    }
}

TEST_F (ImageServiceTest, AServiceThatHangsUpDuringAnUploadLeavesTheProgramRunning)
{
    // Several megabytes: the upload is still being sent when the server
    // closes the connection unread.
    const auto picture = appData.getAppDataFolder().getChildFile ("big.jpg");
    // Far over the 4096 bytes the server accepts, so the upload is refused while the short query
    // before it still gets its answer.
    juce::MemoryBlock big (8 * 1024 * 1024, true);
    ASSERT_TRUE (picture.replaceWithData (big.getData(), big.getSize()));
    server.setHandler ([] (const Request&) { return Response::text ("needit"); });
    server.refuseBodiesOver (4096);

    // On POSIX systems, writing to a connection that the other side has closed raises a signal
    // which by default ends the process. The checks after the loop are reached only if the client
    // copes with that.
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        // No mode is set: a new thread offers its picture unless told otherwise.
        thumbnailDbAccess thread;
        thread.imageFile = picture;
        thread.pluginId = "VST3-abc-1-2";
        runPass (thread);
    }
    // Each of the three attempts makes two requests, the query and the refused upload.
    EXPECT_EQ (server.getRequests().size(), 6u);
    EXPECT_EQ (server.getRequests().back().field ("action"), ""); // refused before its body was read
}

TEST_F (ImageServiceTest, BridgedPluginsAreNeverOfferedAndAMissingPictureIsNotUploaded)
{
    server.setHandler ([] (const Request&) { return Response::text ("needit"); });

    thumbnailDbAccess bridged;
    bridged.pluginId = "VST-jBridge Thing-1234-99";
    // The running test program is a file that surely exists, so the lack of a picture cannot be
    // the reason why nothing is sent; the plug-in's id has to be.
    bridged.imageFile = juce::File::getSpecialLocation (juce::File::currentExecutableFile);
    runPass (bridged);
    EXPECT_TRUE (server.getRequests().empty());

    thumbnailDbAccess withoutPicture;
    withoutPicture.pluginId = "VST3-abc-1-2";
    withoutPicture.imageFile = appData.getAppDataFolder().getChildFile ("Thumbnails/none.jpg");
    runPass (withoutPicture);
    // The query goes out even though there is no picture. The service asks for it, but no second
    // request follows.
    EXPECT_EQ (paths(), juce::StringArray ({ "POST " + endpointPath }));
}

TEST_F (ImageServiceTest, AFetchPassStoresThePicturesOfTypesWithoutOneAndEndsAtTheFirstEmptyReply)
{
    serveLinksToPictures();
    juce::Array<juce::PluginDescription> types;
    for (int i = 1; i <= 5; ++i)
    {
        types.add (typeNamed ("Type " + juce::String (i), "VST3", 100 + i));
        pictures[juce::String (100 + i) + ".jpg"] = Response::bytes (jpegOf (30, 20), "image/jpeg");
    }
    // The third type's query gets an empty answer.
    server.setHandler ([this] (const Request& request)
    {
        // The request for a picture carries no uid field, so this condition can only match a
        // query.
        if (request.field ("uid") == "103")
            return Response::text ("");
        if (request.path.startsWith ("/img/"))
            return pictures[request.path.fromLastOccurrenceOf ("/", false, false)];
        return Response::text ("{\"imgLink\":\"" + server.getAddress() + "/img/" + request.field ("uid") + ".jpg\"}");
    });

    runFetchPass (types);

    const auto post = "POST " + endpointPath;
    // Types 1 and 2 each take a query and a download. The empty answer for uid 103 ends the pass
    // after five requests, so 104 and 105 are never asked about.
    EXPECT_EQ (paths(), juce::StringArray (post, "GET /img/101.jpg", post, "GET /img/102.jpg", post));
    const auto query = server.getRequests()[0];
    EXPECT_EQ (query.fieldNames(), juce::StringArray ({ "action", "format", "pluginDescription", "descriptionHash", "uid" }));
    EXPECT_EQ (query.field ("action"), "getImage");
    EXPECT_EQ (query.field ("format"), "VST3");
    EXPECT_EQ (query.field ("pluginDescription"), "Type 1");
    EXPECT_EQ (query.field ("descriptionHash"), ThumbnailFile::hashText ("Type 1"));
    EXPECT_EQ (query.field ("uid"), "101");

    for (int i = 0; i < 5; ++i)
    {
        const auto file = ThumbnailFile::forDescription (types[i]);
        EXPECT_EQ (file.existsAsFile(), i < 2) << i;
        if (i < 2)
        {
            EXPECT_TRUE (juce::ImageFileFormat::loadFrom (file).isValid());
        }
    }

    // A second pass asks only for the types still without a picture, and a
    // dropped connection ends it as well.
    server.setHandler ([] (const Request&) { return Response::drop(); });
    const auto before = server.getRequests().size();
    runFetchPass (types);
    const auto requests = server.getRequests();
    // 101 and 102 have their pictures, so 103 is asked about first. The dropped connection ends
    // the pass there, before 104: one new request.
    ASSERT_EQ (requests.size(), before + 1);
    EXPECT_EQ (requests.back().field ("uid"), "103");
}

TEST_F (ImageServiceTest, OnlyCheckedPicturesFromHttpLinksAreStored)
{
    struct Case { const char* name; Response picture; bool stored; };
    std::vector<Case> cases {
        { "jpeg", Response::bytes (jpegOf (30, 20), "image/jpeg"), true },
        { "png", Response::bytes (pngOf (30, 20, juce::Colours::red), "image/png"), true },
        { "html", Response::text ("<html>Not found</html>"), false },
        { "bomb", Response::bytes (pngClaiming (60000, 60000), "image/png"), false },
        { "huge", Response::bytes (juce::MemoryBlock (ThumbnailFile::maxDownloadBytes + 10, true), "image/jpeg"), false },
        { "error", Response::text ("", 404), false },
    };

    juce::Array<juce::PluginDescription> types;
    for (auto& c : cases)
    {
        types.add (typeNamed (c.name));
        // Without a uid the id is the hash of the name, and the link in the handler's answer is
        // built from that same id, so each type is led to its own picture.
        pictures[juce::String (types.getLast().uniqueId) + ".jpg"] = c.picture;
    }
    // Links the pass must not follow: another scheme, a space, no JSON.
    for (auto* link : { "ftp://127.0.0.1/x.jpg", "http://127.0.0.1/a b.jpg", "file:///etc/hostname" })
        types.add (typeNamed (juce::String ("link ") + link));
    types.add (typeNamed ("not json"));

    server.setHandler ([this, types] (const Request& request)
    {
        if (request.path.startsWith ("/img/"))
            return pictures[request.path.fromLastOccurrenceOf ("/", false, false)];
        const auto name = request.field ("pluginDescription");
        if (name.startsWith ("link "))
            return Response::text ("{\"imgLink\":\"" + name.fromFirstOccurrenceOf ("link ", false, false) + "\"}");
        // The address in this reply is a good one, but outside any JSON it must not be picked up.
        if (name == "not json")
            return Response::text ("imgLink: " + server.getAddress() + "/img/1.jpg");
        return Response::text ("{\"imgLink\":\"" + server.getAddress() + "/img/" + request.field ("uid") + ".jpg\"}");
    });

    runFetchPass (types);

    for (auto& c : cases)
    {
        const auto file = ThumbnailFile::forDescription (typeNamed (c.name));
        EXPECT_EQ (file.existsAsFile(), c.stored) << c.name;
        // There is no stream for a file that does not exist, so only stored pictures are looked
        // at, among them the PNG, which has to be a JPEG by now.
        if (auto in = file.createInputStream())
        {
            EXPECT_TRUE (juce::JPEGImageFormat().canUnderstand (*in)) << c.name;
        }
    }
    EXPECT_TRUE (near (colourAt (ThumbnailFile::forDescription (typeNamed ("png")), 15, 10), juce::Colours::red));

    // Every query was answered; only the six http links were fetched.
    int gets = 0;
    for (auto& request : server.getRequests())
        gets += request.method == "GET" ? 1 : 0;
    EXPECT_EQ (gets, (int) cases.size());
    // Six cases with a query and a download each, then three unusable links and one reply without
    // JSON with a query only: 6 * 2 + 4 = 16. A refused picture or link therefore skips its own
    // type and does not end the pass.
    EXPECT_EQ ((int) server.getRequests().size(), (int) cases.size() * 2 + 4);
    // No temporary file is left beside the pictures.
    EXPECT_EQ (ThumbnailFile::getFolder().getNumberOfChildFiles (juce::File::findFiles, "*"), 2);
}

TEST_F (ImageServiceTest, AStopEndsABlockedRequestAtOnceAndAnUnansweredOneTimesOut)
{
    server.setHandler ([] (const Request&) { return Response::hold(); });
    const juce::Array<juce::PluginDescription> types { typeNamed ("a"), typeNamed ("b") };

    // A minute-long time-out: only the stop can end the request soon.  Also
    // through JUCE's own stopThread, which would kill a thread that does
    // not end within its time.
    for (const bool ownStop : { true, false })
    {
        thumbnailDbAccess thread (60000);
        thread.knownTypes.addType (types[0]);
        thread.mode = thumbnailDbAccess::fetchMissingImages;
        thread.serviceAddress = server.getAddress();
        const auto before = server.getRequests().size();
        thread.startThread();
        // Waiting for the request to arrive makes sure that the thread is blocked in it when the
        // stop comes; an earlier stop would prove nothing.
        ASSERT_TRUE (server.waitForRequests (before + 1, 10000));

        // The counter is an unsigned 32-bit number, so the difference below stays right even if it
        // wraps round in between.
        const auto start = juce::Time::getMillisecondCounter();
        if (ownStop)
        {
            EXPECT_TRUE (thread.stop (5000));
        }
        else
        {
            thread.stopThread (5000);
        }
        // 2000 ms is well below the 5000 ms granted to the stop and the 60000 ms time-out, so the
        // thread ended because its request was broken off, not because it was killed or timed out.
        EXPECT_LT (juce::Time::getMillisecondCounter() - start, 2000u) << ownStop;
        EXPECT_FALSE (thread.isThreadRunning());
    }

    // A short time-out: the unanswered query is no reply, which ends the pass.
    const auto before = server.getRequests().size();
    runFetchPass (types, 300);
    // Two types have no picture, but only the first is asked about: a time-out ends the pass just
    // as an empty reply does.
    EXPECT_EQ (server.getRequests().size(), before + 1);
    // 97 is the hash of "a", the code of its only letter.
    EXPECT_FALSE (ThumbnailFile::getFolder().getChildFile ("VST3-97.jpg").exists());
}

//==============================================================================
TEST_F (ImageServiceTest, WithoutAServiceAddressNothingIsSent)
{
    // Takes back what SetUp stored for the manager's sake.
    ProgramSettings::get().removeValue (SettingsKeys::PluginDbServiceUrl);
    EXPECT_EQ (ProgramSettings::get().getValue (SettingsKeys::PluginDbServiceUrl), "");

    PluginManager manager ({}, {});
    manager.getKnownList().addType (typeNamed ("abc"));
    EXPECT_FALSE (manager.startThumbnailDownload());
    EXPECT_FALSE (manager.getThumbnailThread().isThreadRunning());

    // A pass started by hand sends nothing either, nor does an address
    // that is not http.
    for (auto* address : { "", "ftp://127.0.0.1", "127.0.0.1" })
    {
        thumbnailDbAccess thread;
        thread.knownTypes.addType (typeNamed ("abc"));
        thread.mode = thumbnailDbAccess::fetchMissingImages;
        // runPass would put the server's own address here, so this thread is started and awaited
        // by hand.
        thread.serviceAddress = address;
        thread.startThread();
        EXPECT_TRUE (thread.waitForThreadToExit (5000));
    }
    // Gives a request that was sent after all the time to arrive before the server's list is found
    // empty.
    juce::Thread::sleep (100);
    EXPECT_TRUE (server.getRequests().empty());
}

TEST_F (ImageServiceTest, TheManagerHandsTheThreadACopyOfTheKnownListAndTheAddress)
{
    serveLinksToPictures();
    pictures["7.jpg"] = Response::bytes (jpegOf (10, 10), "image/jpeg");

    PluginManager manager ({}, {});
    manager.getKnownList().addType (typeNamed ("abc", "VST3", 7));
    ASSERT_TRUE (manager.startThumbnailDownload());
    EXPECT_EQ (manager.getThumbnailThread().mode, thumbnailDbAccess::fetchMissingImages);
    EXPECT_EQ (manager.getThumbnailThread().knownTypes.getNumTypes(), 1);
    EXPECT_TRUE (manager.getThumbnailThread().waitForThreadToExit (20000));
    // The description rebuilt here has another uid than the 7 used above, but the file name
    // depends only on the format and the descriptive name.
    EXPECT_TRUE (ThumbnailFile::forDescription (typeNamed ("abc")).existsAsFile());

    // A download that starts while one is blocked stops it first.
    server.setHandler ([] (const Request&) { return Response::hold(); });
    manager.getKnownList().addType (typeNamed ("def", "VST3", 8));
    ASSERT_TRUE (manager.startThumbnailDownload());
    // The first download made two requests, the query and the picture for "abc", which now has its
    // file. The held query for "def" is the third; the next start stops it and asks again, which
    // makes four.
    ASSERT_TRUE (server.waitForRequests (3, 10000));
    EXPECT_TRUE (manager.startThumbnailDownload());
    ASSERT_TRUE (server.waitForRequests (4, 10000));
}

//==============================================================================
class EditorThumbnail : public ImageServiceTest, public ::testing::WithParamInterface<int>
{
protected:
    ScriptedPrompts prompts; // the message loop runs: no dialog may wait
};

TEST_P (EditorThumbnail, TheGainPluginsEditorIsPhotographedAndOffered)
{
    if (! TestHelpers::hasDisplay())
        GTEST_SKIP() << "needs a display";

    server.setHandler ([] (const Request& request)
    {
        return Response::text (request.field ("action") == "queryPlugin" ? "needit" : "{}");
    });

    PluginManager manager ({}, {});
    juce::String error;
    auto plugin = TestPlugins::create (manager.getFormatManager(), GetParam(), "VelarionTestGain", 48000.0, 256, error);
    ASSERT_NE (plugin, nullptr) << error;
    // The container takes over the plug-in, which leaves the local pointer null; from here on the
    // instance is reached through the slot.
    PluginContainer slot (std::move (plugin), nullptr);

    // No editor open: nothing happens.
    manager.captureThumbnail (&slot);
    manager.captureThumbnail (nullptr);
    // Neither a slot without an open editor nor a null slot may leave a trace, not even the folder
    // for the pictures.
    EXPECT_FALSE (ThumbnailFile::getFolder().exists());

    const auto thumbnail = ThumbnailFile::forDescription (slot.getPluginDescription());
    EXPECT_EQ (thumbnail.getFileName(),
               PluginFormatList::getFormatName (GetParam()) + "-" + ThumbnailFile::hashText ("VelarionTestGain") + ".jpg");
    {
        // The caller owns the editor, and the plug-in knows it as its active one. The inner scope
        // deletes it before the slot goes, because an editor must not outlive its processor.
        std::unique_ptr<juce::AudioProcessorEditor> editor (slot.getPlugin()->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        juce::DocumentWindow window ("Gain", juce::Colours::black, 0, false);
        window.setUsingNativeTitleBar (true);
        window.setContentNonOwned (editor.get(), true);
        window.setTopLeftPosition (100, 100);
        window.addToDesktop();
        window.setVisible (true);
        // A hosted editor is a window of the plug-in's own: mapped and
        // painted by the display server in its own time.
        ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] {
            // This waits on the capture function itself. The two points lie near the left and
            // right edges of the 320 x 120 editor, so one that is painted only in part does not
            // end the wait.
            const auto shown = PluginEditorCapture::capture (*editor, slot.getPluginDescription().pluginFormatName);
            return shown.isValid() && near (shown.getPixelAt (4, 4), juce::Colour (0xff2a6f97))
                   && near (shown.getPixelAt (315, 60), juce::Colour (0xff2a6f97));
        }, 700)) << "waited for the editor to show its own background on the screen";

        manager.captureThumbnail (&slot);
        ASSERT_TRUE (server.waitForRequests (2, 20000));
        // The upload has reached the server, but the thread may still be reading the reply; it has
        // to be done before the next capture uses it.
        EXPECT_TRUE (manager.getThumbnailThread().waitForThreadToExit (20000));

        // A type with a picture keeps it; the picture is still offered.
        const auto kept = thumbnail.getParentDirectory().getChildFile ("kept.jpg");
        ASSERT_TRUE (thumbnail.copyFileTo (kept));
        const auto marker = jpegOf (4, 4, juce::Colours::red);
        // The small red marker takes the real picture's place, so a second photograph would show
        // itself by overwriting it.
        ASSERT_TRUE (thumbnail.replaceWithData (marker.getData(), marker.getSize()));
        manager.captureThumbnail (&slot);
        // The second capture offers the stored picture again, with a query and an upload, which
        // brings the total from two to four.
        ASSERT_TRUE (server.waitForRequests (4, 20000));
        EXPECT_TRUE (manager.getThumbnailThread().waitForThreadToExit (20000));
        juce::MemoryBlock now;
        ASSERT_TRUE (thumbnail.loadFileAsData (now));
        EXPECT_EQ (now, marker);
        // Puts the real picture back, because the checks below look at its size, its colours and
        // its bytes.
        ASSERT_TRUE (kept.moveFileTo (thumbnail));
        window.clearContentComponent();
    }

    ASSERT_TRUE (thumbnail.existsAsFile());
    const auto picture = juce::ImageFileFormat::loadFrom (thumbnail);
    EXPECT_EQ (picture.getBounds(), juce::Rectangle<int> (0, 0, 320, 120));
    // The editor's own background, not the grey of an empty embedding.
    EXPECT_TRUE (near (picture.getPixelAt (4, 4), juce::Colour (0xff2a6f97)))
        << picture.getPixelAt (4, 4).toDisplayString (false);
    EXPECT_TRUE (near (picture.getPixelAt (315, 60), juce::Colour (0xff2a6f97)));

    const auto requests = server.getRequests();
    EXPECT_EQ (requests[0].field ("action"), "queryPlugin");
    EXPECT_EQ (requests[0].field ("pluginId"), slot.getPluginDescription().createIdentifierString());
    EXPECT_EQ (requests[0].field ("format"), PluginFormatList::getFormatName (GetParam()));
    EXPECT_EQ (requests[0].field ("vendor"), "Velarion Tests");
    EXPECT_EQ (requests[0].field ("pluginDescription"), "VelarionTestGain");
    // The first two requests belong to the first capture, so this is the upload of the real
    // picture and not that of the marker.
    const auto* sent = requests[1].findField ("imageFile");
    ASSERT_NE (sent, nullptr);
    juce::MemoryBlock onDisk;
    thumbnail.loadFileAsData (onDisk);
    EXPECT_EQ (sent->data, onDisk);
}

namespace
{
/** A hosted plug-in of the VST3 format that counts the times it is asked
    for its description, with an editor that paints one colour. */
class DescribedPlugin : public PlainAudioProcessor<juce::AudioPluginInstance>
{
public:
    const juce::String getName() const override { return "Described"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool hasEditor() const override { return true; }
    juce::AudioProcessorEditor* createEditor() override { return new Editor (*this); }

    void fillInPluginDescription (juce::PluginDescription& description) const override
    {
        ++timesDescribed;
        description = describe();
    }

    // Static, so that a test can get the description without asking the instance, which would
    // raise the count.
    static juce::PluginDescription describe() { return typeNamed ("Described", "VST3", 77); }

    // Mutable because JUCE declares fillInPluginDescription as const.
    mutable int timesDescribed = 0;

private:
    struct Editor : public juce::AudioProcessorEditor
    {
        // The size is set in the constructor, as JUCE expects an editor to have one as soon as it
        // has been created.
        explicit Editor (juce::AudioProcessor& p) : AudioProcessorEditor (p) { setSize (120, 80); }
        // The processor keeps a pointer to its active editor; this call clears it. JUCE asserts in
        // the base class's destructor if the pointer still refers to this editor.
        ~Editor() override { processor.editorBeingDeleted (this); }
        void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::darkcyan); }
    };
};
} // namespace

// The picture of a hosted editor is taken knowing the plug-in by the
// description it was created from: the instance is not asked for one.  For
// a VST3 plug-in JUCE answers that question by giving the plug-in's factory,
// shared by all its instances, that instance's host context; a plug-in that
// passes the factory's context on to each instance it creates afterwards
// never let go of it, so two instances of one plug-in, the second added
// after the first one's editor had been photographed, left a host context
// behind at quit.
TEST_F (ImageServiceTest, AHostedEditorIsPhotographedWithoutAskingThePluginForItsDescription)
{
    if (! TestHelpers::hasDisplay())
        GTEST_SKIP() << "needs a display";
    // The reply does not ask for the picture, so the capture leads to a query and no upload.
    server.setHandler ([] (const Request&) { return Response::text ("{}"); });

    PluginManager manager ({}, {});
    auto instance = std::make_unique<DescribedPlugin>();
    // Taken before the move: the object stays where it is when the slot takes it over, so its
    // counter can still be read.
    auto& plugin = *instance;
    // The third argument is the description the plug-in was created from; it spares the container
    // from asking the instance, as the count of 0 on the next line confirms.
    PluginContainer slot (std::move (instance), nullptr, DescribedPlugin::describe());
    ASSERT_EQ (plugin.timesDescribed, 0);

    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin.createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    juce::DocumentWindow window ("Described", juce::Colours::black, 0, false);
    window.setUsingNativeTitleBar (true);
    window.setContentNonOwned (editor.get(), true);
    window.setTopLeftPosition (100, 100);
    window.addToDesktop();
    window.setVisible (true);
    // Lets the window appear before the capture. The colours are not checked here, only that a
    // picture is stored, so a fixed wait is enough.
    TestHelpers::runMessageLoopFor (200);

    manager.captureThumbnail (&slot);
    EXPECT_TRUE (ThumbnailFile::forDescription (DescribedPlugin::describe()).existsAsFile())
        << "a hosted editor is read back from the screen";
    EXPECT_EQ (plugin.timesDescribed, 0);
    EXPECT_TRUE (manager.getThumbnailThread().waitForThreadToExit (20000));
    window.clearContentComponent();
}

// Runs the test once for each of the two formats. The function at the end supplies the last part
// of the test's name, which has to be unique and may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P (Formats, EditorThumbnail,
                          ::testing::Values ((int) PluginFormatList::vstIndex, (int) PluginFormatList::vst3Index),
                          [] (const auto& info) { return PluginFormatList::getFormatName (info.param).toStdString(); });
