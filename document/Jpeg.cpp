#include "document/Jpeg.h"

// jpeglib.h needs FILE and size_t declared first.
#include <cstddef>
#include <cstdio>

#include <jerror.h>
#include <jpeglib.h>

#include <csetjmp>
#include <cstring>
#include <istream>
#include <ostream>
#include <utility>
#include <vector>

#include "document/ExifOrientation.h"

namespace {

bool Fail(std::string* reason, std::string text) {
  if (reason) *reason = std::move(text);
  return false;
}

// Real progressive files have a few dozen scans; thousands only make decoding slow.
constexpr int kMaxScans = 500;
constexpr size_t kBufferSize = 1 << 16;

// Reached from libjpeg through client_data. Everything that must outlive a longjmp lives
// here or in Decoded, in the caller's frame: the functions that call setjmp hold no object
// with a destructor.
struct Session {
  jpeg_error_mgr errors;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX] = "";
  bool atEnd = false;      // the data ran out once: an end marker stood in for the missing one
  bool truncated = false;  // and then more was wanted
  bool tooManyScans = false;
  unsigned scannedComponents = 0;  // a bit for each component some scan has carried
  std::istream* in = nullptr;
  std::ostream* out = nullptr;
  std::vector<JOCTET> buffer = std::vector<JOCTET>(kBufferSize);
};

Session* SessionOf(j_common_ptr cinfo) { return static_cast<Session*>(cinfo->client_data); }

[[noreturn]] void OnError(j_common_ptr cinfo) {
  Session* s = SessionOf(cinfo);
  cinfo->err->format_message(cinfo, s->message);
  std::longjmp(s->jump, 1);
}

// Warnings that leave every pixel as the file meant it.
bool Harmless(int code) {
  return code == JWRN_EXTRANEOUS_DATA || code == JWRN_JFIF_MAJOR || code == JWRN_ADOBE_XFORM ||
         code == JWRN_BOGUS_ICC;
}

// libjpeg mends damaged data with grey and goes on; a picture like that is refused instead.
void OnMessage(j_common_ptr cinfo, int level) {
  if (level >= 0 || Harmless(cinfo->err->msg_code)) return;
  if (cinfo->err->msg_code == JWRN_JPEG_EOF) SessionOf(cinfo)->truncated = true;
  OnError(cinfo);
}

void Silent(j_common_ptr) {}

void OnProgress(j_common_ptr cinfo) {
  if (!cinfo->is_decompressor) return;
  const auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
  Session* s = SessionOf(cinfo);
  if (d->input_scan_number > kMaxScans) {
    s->tooManyScans = true;
    std::longjmp(s->jump, 1);
  }
  for (int i = 0; i < d->comps_in_scan && i < MAX_COMPS_IN_SCAN; ++i)
    if (d->cur_comp_info[i]) s->scannedComponents |= 1u << d->cur_comp_info[i]->component_index;
}

// Whether every component got all of its data. Only asked when the file ended without its
// end marker: a file cut between two scans decodes without a complaint, but lacks colours
// (a missing component's scan) or detail (a progressive file's later scans).
bool ScansComplete(j_decompress_ptr cinfo, unsigned scannedComponents) {
  if (cinfo->progressive_mode) {
    for (int c = 0; c < cinfo->num_components; ++c)
      for (int k = 0; k < DCTSIZE2; ++k)
        if (cinfo->coef_bits[c][k] != 0) return false;  // -1: never sent; above 0: bits still owed
    return true;
  }
  return scannedComponents == (1u << cinfo->num_components) - 1;
}

void InitSource(j_decompress_ptr) {}
void TermSource(j_decompress_ptr) {}

boolean FillInput(j_decompress_ptr cinfo) {
  Session* s = SessionOf(reinterpret_cast<j_common_ptr>(cinfo));
  s->in->read(reinterpret_cast<char*>(s->buffer.data()), static_cast<std::streamsize>(s->buffer.size()));
  size_t n = static_cast<size_t>(s->in->gcount());
  if (n == 0) {
    // Cameras and cut downloads leave out the final end marker: the first time, one stands in
    // for it. Whether the scans were complete is judged when decoding ends; a second request
    // means the data really is cut (OnMessage fails the read).
    if (s->atEnd) WARNMS(cinfo, JWRN_JPEG_EOF);
    s->atEnd = true;
    s->buffer[0] = 0xFF;
    s->buffer[1] = JPEG_EOI;
    n = 2;
  }
  cinfo->src->next_input_byte = s->buffer.data();
  cinfo->src->bytes_in_buffer = n;
  return TRUE;
}

void SkipInput(j_decompress_ptr cinfo, long count) {
  if (count <= 0) return;
  while (static_cast<size_t>(count) > cinfo->src->bytes_in_buffer) {
    count -= static_cast<long>(cinfo->src->bytes_in_buffer);
    FillInput(cinfo);
  }
  cinfo->src->next_input_byte += count;
  cinfo->src->bytes_in_buffer -= static_cast<size_t>(count);
}

int OrientationOf(j_decompress_ptr cinfo) {
  for (jpeg_saved_marker_ptr m = cinfo->marker_list; m; m = m->next)
    if (m->marker == JPEG_APP0 + 1) {
      const int orientation = ExifOrientation(m->data, m->data_length);
      if (orientation != 1) return orientation;
    }
  return 1;
}

struct Decoded {
  std::string refusal;
  bool incomplete = false;  // cut between scans
  int orientation = 1;
  int width = 0, height = 0;
  std::vector<uint8_t> rows;  // as stored: bottom row first when upright, else top row first
};

bool Decode(j_decompress_ptr cinfo, jpeg_source_mgr* source, jpeg_progress_mgr* progress,
            const PictureLimits& limits, Decoded* d) {
  if (setjmp(SessionOf(reinterpret_cast<j_common_ptr>(cinfo))->jump)) return false;
  jpeg_create_decompress(cinfo);  // clears every field but err and client_data
  cinfo->src = source;
  cinfo->progress = progress;
  jpeg_save_markers(cinfo, JPEG_APP0 + 1, 0xFFFF);
  jpeg_read_header(cinfo, TRUE);
  switch (cinfo->jpeg_color_space) {
    case JCS_GRAYSCALE:
    case JCS_YCbCr:
    case JCS_RGB:
      break;
    case JCS_CMYK:
    case JCS_YCCK:
      d->refusal = "CMYK JPEG files are not supported";
      return false;
    default:
      d->refusal = "this JPEG file's colour space is not supported (" + std::to_string(cinfo->num_components) +
                   " components)";
      return false;
  }
  if (!CheckPictureSize(cinfo->image_width, cinfo->image_height, limits, &d->refusal)) return false;
  d->orientation = OrientationOf(cinfo);
  cinfo->out_color_space = JCS_RGB;
  jpeg_start_decompress(cinfo);
  const int w = static_cast<int>(cinfo->output_width), h = static_cast<int>(cinfo->output_height);
  if (cinfo->output_components != 3 || w != static_cast<int>(cinfo->image_width) ||
      h != static_cast<int>(cinfo->image_height))
    ERREXIT(cinfo, JERR_BAD_STATE);
  const size_t row = static_cast<size_t>(w) * 3;
  d->rows.resize(row * h);
  const bool upright = d->orientation == 1;
  while (cinfo->output_scanline < cinfo->output_height) {
    const int y = static_cast<int>(cinfo->output_scanline);
    JSAMPROW dst = d->rows.data() + row * (upright ? h - 1 - y : y);
    jpeg_read_scanlines(cinfo, &dst, 1);
  }
  // What follows the last scan cannot change the picture, so it is not read.
  Session* s = SessionOf(reinterpret_cast<j_common_ptr>(cinfo));
  if (s->atEnd && !ScansComplete(cinfo, s->scannedComponents)) {
    d->incomplete = true;
    return false;
  }
  d->width = w;
  d->height = h;
  return true;
}

void InitDestination(j_compress_ptr cinfo) {
  Session* s = SessionOf(reinterpret_cast<j_common_ptr>(cinfo));
  cinfo->dest->next_output_byte = s->buffer.data();
  cinfo->dest->free_in_buffer = s->buffer.size();
}

boolean EmptyOutput(j_compress_ptr cinfo) {
  Session* s = SessionOf(reinterpret_cast<j_common_ptr>(cinfo));
  if (!s->out->write(reinterpret_cast<const char*>(s->buffer.data()), static_cast<std::streamsize>(s->buffer.size())))
    ERREXIT(cinfo, JERR_FILE_WRITE);
  InitDestination(cinfo);
  return TRUE;
}

void TermDestination(j_compress_ptr cinfo) {
  Session* s = SessionOf(reinterpret_cast<j_common_ptr>(cinfo));
  const size_t used = s->buffer.size() - cinfo->dest->free_in_buffer;
  if (!s->out->write(reinterpret_cast<const char*>(s->buffer.data()), static_cast<std::streamsize>(used)) ||
      !s->out->flush())
    ERREXIT(cinfo, JERR_FILE_WRITE);
}

bool Encode(j_compress_ptr cinfo, jpeg_destination_mgr* destination, int width, int height, const uint8_t* rgb,
            int quality) {
  if (setjmp(SessionOf(reinterpret_cast<j_common_ptr>(cinfo))->jump)) return false;
  jpeg_create_compress(cinfo);  // clears every field but err and client_data
  cinfo->dest = destination;
  cinfo->image_width = static_cast<JDIMENSION>(width);
  cinfo->image_height = static_cast<JDIMENSION>(height);
  cinfo->input_components = 3;
  cinfo->in_color_space = JCS_RGB;
  jpeg_set_defaults(cinfo);
  jpeg_set_quality(cinfo, quality, TRUE);
  // Full colour resolution: paintings have sharp coloured edges that halved chroma blurs.
  for (int i = 0; i < cinfo->num_components; ++i)
    cinfo->comp_info[i].h_samp_factor = cinfo->comp_info[i].v_samp_factor = 1;
  cinfo->optimize_coding = TRUE;
  jpeg_start_compress(cinfo, TRUE);
  const size_t row = static_cast<size_t>(width) * 3;
  for (int y = height - 1; y >= 0; --y) {
    JSAMPROW src = const_cast<JSAMPROW>(rgb + row * y);
    jpeg_write_scanlines(cinfo, &src, 1);
  }
  jpeg_finish_compress(cinfo);
  return true;
}

// What a refusal tells the user: what is wrong with the file, in plain words.
std::string PlainRefusal(int code) {
  switch (code) {
    case JERR_BAD_PRECISION:
      return "only JPEG files with 8-bit samples are supported";
    case JERR_SOF_UNSUPPORTED:
    case JERR_ARITH_NOTIMPL:
    case JERR_NOT_COMPILED:
    case JERR_NOTIMPL:
    case JERR_CCIR601_NOTIMPL:
    case JERR_FRACT_SAMPLE_NOTIMPL:
    case JERR_CONVERSION_NOTIMPL:
    case JERR_COMPONENT_COUNT:
      return "this kind of JPEG file is not supported";
    case JERR_NO_IMAGE:
    case JERR_SOF_NO_SOS:
      return "the file is damaged: the JPEG file has no image data";
    case JERR_EMPTY_IMAGE:
      return "the picture has no pixels";
    case JERR_IMAGE_TOO_BIG:
    case JERR_WIDTH_OVERFLOW:
      return "the picture is too large for the JPEG reader";
    case JERR_OUT_OF_MEMORY:
      return "there is not enough memory to decode this JPEG file";
    case JERR_BAD_HUFF_TABLE:
    case JERR_NO_HUFF_TABLE:
    case JERR_HUFF_CLEN_OVERFLOW:
    case JERR_HUFF_MISSING_CODE:
    case JERR_DHT_INDEX:
    case JERR_NO_QUANT_TABLE:
    case JERR_DQT_INDEX:
    case JERR_MISMATCHED_QUANT_TABLE:
    case JERR_DAC_INDEX:
    case JERR_DAC_VALUE:
      return "the file is damaged: a table needed to decode it is missing or broken";
    case JERR_SOI_DUPLICATE:
    case JERR_SOF_DUPLICATE:
    case JERR_SOS_NO_SOF:
    case JERR_EOI_EXPECTED:
      return "the file is damaged: its parts are out of order";
    case JERR_BAD_LENGTH:
    case JERR_BAD_COMPONENT_ID:
    case JERR_BAD_SAMPLING:
    case JERR_BAD_MCU_SIZE:
    case JERR_BAD_J_COLORSPACE:
    case JERR_UNKNOWN_MARKER:
      return "the file is damaged: a header is invalid";
    default:
      // Corrupt entropy-coded data (the JWRN_ codes OnMessage turns into failures) and the rest.
      return "the file is damaged: its image data is corrupt";
  }
}

void InitSession(Session& s, j_common_ptr cinfo) {
  cinfo->client_data = &s;
  cinfo->err = jpeg_std_error(&s.errors);
  s.errors.error_exit = OnError;
  s.errors.emit_message = OnMessage;
  s.errors.output_message = Silent;
}

}  // namespace

bool ReadJPEG(std::istream& in, RgbImage& out, std::string* reason, const PictureLimits& limits,
              std::string* warning) {
  Session session;
  session.in = &in;
  jpeg_decompress_struct cinfo;
  std::memset(&cinfo, 0, sizeof cinfo);
  InitSession(session, reinterpret_cast<j_common_ptr>(&cinfo));
  jpeg_progress_mgr progress{};
  progress.progress_monitor = OnProgress;
  jpeg_source_mgr source{};
  source.init_source = InitSource;
  source.fill_input_buffer = FillInput;
  source.skip_input_data = SkipInput;
  source.resync_to_restart = jpeg_resync_to_restart;
  source.term_source = TermSource;

  Decoded decoded;
  const bool ok = Decode(&cinfo, &source, &progress, limits, &decoded);
  const int code = session.errors.msg_code;
  jpeg_destroy_decompress(&cinfo);

  if (!ok) {
    if (!decoded.refusal.empty()) return Fail(reason, decoded.refusal);
    // Whatever went wrong after the data ran out, the cause is the cut.
    if (session.truncated || session.atEnd) return Fail(reason, "the file is truncated");
    if (session.tooManyScans)
      return Fail(reason, "the JPEG file has more than " + std::to_string(kMaxScans) + " scans; it is damaged or hostile");
    if (code == JERR_NO_SOI) return Fail(reason, "not a JPEG file");
    return Fail(reason, PlainRefusal(code) + " (" + session.message + ")");
  }
  if (decoded.orientation == 1) {
    out.width = decoded.width;
    out.height = decoded.height;
    out.pixels = std::move(decoded.rows);
  } else {
    OrientUpright(decoded.rows.data(), decoded.width, decoded.height, decoded.orientation, out);
  }
  if (warning)
    *warning = session.atEnd ? "the JPEG file lacks its end marker (EOI), but its image data is complete" : "";
  return true;
}

bool WriteJPEG(std::ostream& out, int width, int height, const uint8_t* rgb, int quality) {
  if (width <= 0 || height <= 0 || width > kJpegMaxSide || height > kJpegMaxSide || !rgb) return false;
  Session session;
  session.out = &out;
  jpeg_compress_struct cinfo;
  std::memset(&cinfo, 0, sizeof cinfo);
  InitSession(session, reinterpret_cast<j_common_ptr>(&cinfo));
  jpeg_destination_mgr destination{};
  destination.init_destination = InitDestination;
  destination.empty_output_buffer = EmptyOutput;
  destination.term_destination = TermDestination;
  const bool written = Encode(&cinfo, &destination, width, height, rgb, quality);
  jpeg_destroy_compress(&cinfo);
  return written;
}
