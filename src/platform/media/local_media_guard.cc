#include "platform/media/local_media_guard.h"

#include <gst/gst.h>

#include <cstring>
#include <mutex>
#include <vector>

namespace orv::media {
namespace {

// URI schemes that stay on this machine: a file, and the in-process
// hand-over elements Qt and the export feed and drain.
bool IsLocalScheme(const char* scheme) {
  return std::strcmp(scheme, "file") == 0 || std::strcmp(scheme, "appsrc") == 0 ||
         std::strcmp(scheme, "appsink") == 0;
}

// Elements that open sockets or follow names read from a file but say so
// neither in their class nor as a URI handler of a remote scheme, and
// decoders that crash in their own libraries.
constexpr const char* kRefusedNames[] = {
    // GIO reaches remote places through gvfs, whatever schemes it lists.
    "giosrc", "giosink", "giostreamsrc", "giostreamsink",
    // A session description makes these listen on and send to the hosts it names.
    "sdpdemux", "sdpsrc", "rtspsrc", "rtpbin",
    // Adaptive streaming: playlists and manifests name the places to fetch from.
    "hlsdemux", "hlsdemux2", "dashdemux", "dashdemux2", "mssdemux", "mssdemux2",
    // Sockets handed in or named by path.
    "socketsrc", "shmsrc", "fdsrc",
    // Game-music files, which no show uses: the decoder (libgme) crashes in
    // its own thread on damaged input (found by fuzzing the export).
    "gmedec"};

bool ReachesOut(GstElementFactory* factory) {
  const char* name = gst_plugin_feature_get_name(GST_PLUGIN_FEATURE(factory));
  // The export writes its video through a descriptor it created itself; a
  // sink is never plugged because of what a file holds.
  if (std::strcmp(name, "fdsink") == 0) return false;
  for (const char* refused : kRefusedNames)
    if (std::strcmp(name, refused) == 0) return true;
  const char* klass = gst_element_factory_get_metadata(factory, GST_ELEMENT_METADATA_KLASS);
  if (klass != nullptr &&
      (std::strstr(klass, "Network") != nullptr || std::strstr(klass, "Adaptive") != nullptr))
    return true;
  if (gst_element_factory_get_uri_type(factory) == GST_URI_UNKNOWN) return false;
  // A URI handler is kept only when every scheme it takes is local.
  const gchar* const* schemes = gst_element_factory_get_uri_protocols(factory);
  if (schemes == nullptr || *schemes == nullptr) return true;
  for (; *schemes != nullptr; ++schemes)
    if (!IsLocalScheme(*schemes)) return true;
  return false;
}

std::mutex removed_mutex;
// The factories taken out stay referenced: a plugin loaded earlier may still
// point at its factory.
std::vector<GstPluginFeature*> removed;

void TakeOut(GstRegistry* registry, GstPluginFeature* feature) {
  {
    const std::lock_guard<std::mutex> lock(removed_mutex);
    removed.push_back(GST_PLUGIN_FEATURE(gst_object_ref(feature)));
  }
  gst_registry_remove_feature(registry, feature);
}

// Loading a plugin (for one of its other elements) registers its elements
// again: those that reach out are taken out as they come.
void OnFeatureAdded(GstRegistry* registry, GstPluginFeature* feature, gpointer) {
  if (GST_IS_ELEMENT_FACTORY(feature) && ReachesOut(GST_ELEMENT_FACTORY(feature)))
    TakeOut(registry, feature);
}

void TakeOutNetworkElements() {
  GstRegistry* registry = gst_registry_get();
  g_signal_connect(registry, "feature-added", G_CALLBACK(OnFeatureAdded), nullptr);
  GList* factories = gst_registry_get_feature_list(registry, GST_TYPE_ELEMENT_FACTORY);
  for (GList* l = factories; l != nullptr; l = l->next) {
    auto* factory = GST_ELEMENT_FACTORY(l->data);
    if (ReachesOut(factory)) TakeOut(registry, GST_PLUGIN_FEATURE(factory));
  }
  gst_plugin_feature_list_free(factories);
}

// --- The picture size -------------------------------------------------------

bool Oversized(const GstCaps* caps, gint* width, gint* height) {
  if (caps == nullptr) return false;
  for (guint i = 0; i < gst_caps_get_size(caps); ++i) {
    const GstStructure* s = gst_caps_get_structure(caps, i);
    gint w = 0, h = 0;
    if (!gst_structure_get_int(s, "width", &w) || !gst_structure_get_int(s, "height", &h)) continue;
    if (w > 0 && h > 0 && int64_t{w} * h > kMaxFilmPixels) {
      *width = w;
      *height = h;
      return true;
    }
  }
  return false;
}

GQuark RefusedQuark() {
  static const GQuark quark = g_quark_from_static_string("orv-film-too-large");
  return quark;
}

void PostRefusal(GstPad* pad, gint width, gint height) {
  GstElement* element = gst_pad_get_parent_element(pad);
  if (element == nullptr) return;
  if (g_object_get_qdata(G_OBJECT(element), RefusedQuark()) == nullptr) {
    g_object_set_qdata(G_OBJECT(element), RefusedQuark(), GINT_TO_POINTER(1));
    GError* error =
        g_error_new(GST_STREAM_ERROR, GST_STREAM_ERROR_FORMAT,
                    "the film's pictures are %d x %d, more than the %lld pixels a film may have",
                    width, height, static_cast<long long>(kMaxFilmPixels));
    gchar* debug = g_strdup_printf("%s: refused before decoding", GST_OBJECT_NAME(element));
    gst_element_post_message(element, gst_message_new_error(GST_OBJECT(element), error, debug));
    g_free(debug);
    g_error_free(error);
  }
  gst_object_unref(element);
}

// Once a pad's format is refused, nothing more passes it: the element that
// pushes gets "not negotiated" and stops. (A refused caps event alone does
// not stop the data: sticky events count as delivered when a probe takes
// them, and a decoder given no caps reads the size from the data itself.)
GstPadProbeReturn RefuseData(GstPad*, GstPadProbeInfo* info, gpointer) {
  if (GST_PAD_PROBE_INFO_DATA(info) != nullptr)
    gst_mini_object_unref(GST_MINI_OBJECT_CAST(GST_PAD_PROBE_INFO_DATA(info)));
  GST_PAD_PROBE_INFO_DATA(info) = nullptr;
  GST_PAD_PROBE_INFO_FLOW_RETURN(info) = GST_FLOW_NOT_NEGOTIATED;
  return GST_PAD_PROBE_HANDLED;
}

// Every stream's format passes here before a picture of it is decoded: a
// demuxer's or parser's caps before they reach the decoder (the pad that
// refuses is the first one the size shows on), a decoder's before it fills
// its output.
GstPadProbeReturn OnDownstreamEvent(GstPad* pad, GstPadProbeInfo* info, gpointer) {
  GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
  if (event == nullptr || GST_EVENT_TYPE(event) != GST_EVENT_CAPS) return GST_PAD_PROBE_OK;
  GstCaps* caps = nullptr;
  gst_event_parse_caps(event, &caps);
  gint width = 0, height = 0;
  if (!Oversized(caps, &width, &height)) return GST_PAD_PROBE_OK;
  if (g_object_get_qdata(G_OBJECT(pad), RefusedQuark()) == nullptr) {
    g_object_set_qdata(G_OBJECT(pad), RefusedQuark(), GINT_TO_POINTER(1));
    gst_pad_add_probe(
        pad,
        static_cast<GstPadProbeType>(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_BUFFER_LIST),
        RefuseData, nullptr, nullptr);
  }
  PostRefusal(pad, width, height);
  gst_event_unref(event);
  GST_PAD_PROBE_INFO_DATA(info) = nullptr;
  GST_PAD_PROBE_INFO_FLOW_RETURN(info) = GST_FLOW_NOT_NEGOTIATED;
  return GST_PAD_PROBE_HANDLED;
}

// --- The reason a network medium is not played ------------------------------

// Kinds of file that only name media elsewhere; the demuxers that would
// fetch them are gone, so the pipeline would only say a plug-in is missing.
const char* NetworkKind(const GstCaps* caps) {
  if (caps == nullptr || gst_caps_get_size(caps) == 0) return nullptr;
  const char* type = gst_structure_get_name(gst_caps_get_structure(caps, 0));
  static constexpr struct {
    const char* type;
    const char* kind;
  } kKinds[] = {{"application/x-hls", "an HLS playlist"},
                {"application/dash+xml", "a DASH manifest"},
                {"application/vnd.ms-sstr+xml", "a Smooth Streaming manifest"},
                {"application/sdp", "an SDP session description"},
                {"text/uri-list", "a list of addresses"}};
  for (const auto& k : kKinds)
    if (std::strcmp(type, k.type) == 0) return k.kind;
  return nullptr;
}

// Runs before the decoding bin's own handler (connected when the type finder
// is made, before the bin connects its own), so this error is the first.
void OnHaveType(GstElement* typefind, guint, GstCaps* caps, gpointer) {
  const char* kind = NetworkKind(caps);
  if (kind == nullptr) return;
  GError* error = g_error_new(GST_STREAM_ERROR, GST_STREAM_ERROR_WRONG_TYPE,
                              "the file is %s, which names media on the network: not played", kind);
  gst_element_post_message(typefind,
                           gst_message_new_error(GST_OBJECT(typefind), error, "refused unread"));
  g_error_free(error);
}

bool IsTypeFinder(GstElement* element) {
  GstElementFactory* factory = gst_element_get_factory(element);
  return factory != nullptr &&
         std::strcmp(gst_plugin_feature_get_name(GST_PLUGIN_FEATURE(factory)), "typefind") == 0;
}

// The tracing hook sees every pad of every element the process makes,
// Qt Multimedia's own included.
void OnElementAddPad(GObject*, GstClockTime, GstElement* element, GstPad* pad) {
  if (GST_PAD_IS_SRC(pad) && IsTypeFinder(element))
    g_signal_connect(element, "have-type", G_CALLBACK(OnHaveType), nullptr);
  gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM, OnDownstreamEvent, nullptr, nullptr);
}

struct GuardTracer {
  GstTracer parent;
};
struct GuardTracerClass {
  GstTracerClass parent_class;
};

void WatchPictureSizes() {
  const GType type = g_type_register_static_simple(
      GST_TYPE_TRACER, "OrvLocalMediaGuard", sizeof(GuardTracerClass), nullptr, sizeof(GuardTracer),
      nullptr, static_cast<GTypeFlags>(0));
  // Kept for the life of the process, as the hook refers to it.
  auto* tracer = static_cast<GstTracer*>(g_object_new(type, nullptr));
  gst_object_ref_sink(tracer);
  gst_tracing_register_hook(tracer, "element-add-pad", G_CALLBACK(OnElementAddPad));
}

}  // namespace

void InstallLocalMediaGuard() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (!gst_is_initialized()) gst_init(nullptr, nullptr);
    TakeOutNetworkElements();
    WatchPictureSizes();
  });
}

}  // namespace orv::media
