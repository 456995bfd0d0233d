// Decodes mp4 sound and video with FFmpeg, behind the C interface of media.h.
#include "engine/media/media.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace {

// receive and nextFrame answer with one of these three or with a negative FFmpeg code, so a caller
// has to test for "below zero" and not for FAILED alone.
constexpr int FAILED = -1;
constexpr int END = 0;
constexpr int PICTURE = 1;

// Writes at most `size` bytes, the closing zero included, and cuts a longer line short. With a
// code the line gets FFmpeg's reason after a colon; with code 0 it holds the words alone.
void describe(char* error, int size, const char* what, int code = 0) {
    if (!error || size <= 0)
        return;
    if (code == 0) {
        std::snprintf(error, static_cast<std::size_t>(size), "%s", what);
        return;
    }
    char reason[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, reason, sizeof reason);
    std::snprintf(error, static_cast<std::size_t>(size), "%s: %s", what, reason);
}

// FFmpeg's closing calls take the address of a pointer and set it to null. Here that is the
// parameter's own copy, which is enough, since unique_ptr lets go of its pointer anyway.
struct FormatCloser {
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
struct CodecCloser {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct FrameFreer {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketFreer {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct ResamplerFreer {
    void operator()(SwrContext* context) const { swr_free(&context); }
};
struct ScalerFreer {
    void operator()(SwsContext* context) const { sws_freeContext(context); }
};

using Format = std::unique_ptr<AVFormatContext, FormatCloser>;
using Codec = std::unique_ptr<AVCodecContext, CodecCloser>;
using Frame = std::unique_ptr<AVFrame, FrameFreer>;
using Packet = std::unique_ptr<AVPacket, PacketFreer>;

/// A file opened with the decoder of one of its streams.
struct Stream {
    Format format;
    Codec codec;
    int index = -1;
};

// Returns 0, or a negative code after a failure. Whatever was opened by then stays in `stream` and
// is released by its destructor, so callers simply return.
int openStream(const char* path, AVMediaType type, Stream& stream, char* error, int errorSize) {
    AVFormatContext* raw = nullptr;
    if (const int code = avformat_open_input(&raw, path, nullptr, nullptr); code < 0) {
        describe(error, errorSize, "cannot open the file", code);
        return code;
    }
    // Ownership passes only now: after a failed open FFmpeg has already freed the context, and
    // there is nothing to close.
    stream.format.reset(raw);
    if (const int code = avformat_find_stream_info(raw, nullptr); code < 0) {
        describe(error, errorSize, "cannot read the streams", code);
        return code;
    }
    const AVCodec* decoder = nullptr;
    // The two -1 arguments ask for no particular stream and no related one; FFmpeg picks the
    // stream it rates best and names the decoder for it.
    stream.index = av_find_best_stream(raw, type, -1, -1, &decoder, 0);
    if (stream.index < 0 || !decoder) {
        describe(error, errorSize, "no stream of that kind");
        return FAILED;
    }
    stream.codec.reset(avcodec_alloc_context3(decoder));
    if (!stream.codec)
        return FAILED;
    avcodec_parameters_to_context(stream.codec.get(), raw->streams[stream.index]->codecpar);
    // Tells the decoder the unit of the packets' times, which otherwise only the stream knows.
    stream.codec->pkt_timebase = raw->streams[stream.index]->time_base;
    if (const int code = avcodec_open2(stream.codec.get(), decoder, nullptr); code < 0) {
        describe(error, errorSize, "cannot open the decoder", code);
        return code;
    }
    return 0;
}

/// Feeds packets of the stream to its decoder until a frame comes out: PICTURE, END or a fault.
int receive(Stream& stream, AVPacket* packet, AVFrame* frame, bool& draining) {
    // Asks the decoder before reading on, because packets and frames do not pair up: one packet
    // may give several frames, fetched over several calls, and a decoder may want several packets
    // before its first frame.
    for (;;) {
        const int got = avcodec_receive_frame(stream.codec.get(), frame);
        if (got == 0)
            return PICTURE;
        if (got == AVERROR_EOF)
            return END;
        if (got != AVERROR(EAGAIN))
            return got;
        // A decoder that still asks for input after the flush has nothing more to come; without
        // this the loop would go on reading past the end.
        if (draining)
            return END;
        const int read = av_read_frame(stream.format.get(), packet);
        // When no more packets come, the null packet makes the decoder hand out the frames it
        // still holds back. `draining` belongs to the caller, so the flush is remembered from one
        // call to the next.
        if (read < 0) {
            draining = true;
            avcodec_send_packet(stream.codec.get(), nullptr);
            continue;
        }
        // Packets of the other streams, such as the sound beside a picture, are dropped. The
        // decoder has just asked for input, so it has room for this one.
        if (packet->stream_index == stream.index)
            avcodec_send_packet(stream.codec.get(), packet);
        // Each packet read holds a reference to its data, which has to be given back before the
        // next read, whether or not it was decoded.
        av_packet_unref(packet);
    }
}

// Gathers the whole sound in a vector, trims it, then copies it into memory the caller owns. After
// a failure past the first check `out` is empty, so handing it to freePcm does no harm.
int decodeAudio(const char* path, WtMediaPcm* out, char* error, int errorSize) {
    if (!path || !out)
        return FAILED;
    *out = {};
    Stream stream;
    if (const int code = openStream(path, AVMEDIA_TYPE_AUDIO, stream, error, errorSize); code < 0)
        return code;

    AVCodecContext& codec = *stream.codec;
    // Mono stays mono and stereo stereo; a sound with six channels is mixed down to two by the
    // resampler. The rate goes in and comes out the same.
    const int channels = std::min(codec.ch_layout.nb_channels, 2);
    if (channels <= 0 || codec.sample_rate <= 0) {
        describe(error, errorSize, "the sound has no channels");
        return FAILED;
    }
    AVChannelLayout layout;
    av_channel_layout_default(&layout, channels);
    SwrContext* rawResampler = nullptr;
    swr_alloc_set_opts2(&rawResampler, &layout, AV_SAMPLE_FMT_S16, codec.sample_rate,
                        &codec.ch_layout, codec.sample_fmt, codec.sample_rate, 0, nullptr);
    const std::unique_ptr<SwrContext, ResamplerFreer> resampler(rawResampler);
    // A failed allocation leaves a null pointer, so this one test covers both the set-up and the
    // start of the resampler.
    if (!resampler || swr_init(resampler.get()) < 0) {
        describe(error, errorSize, "cannot convert the samples");
        return FAILED;
    }

    std::vector<std::int16_t> samples;
    const Packet packet(av_packet_alloc());
    const Frame frame(av_frame_alloc());
    bool draining = false;
    for (;;) {
        const int got = receive(stream, packet.get(), frame.get(), draining);
        if (got == END)
            break;
        if (got < 0) {
            describe(error, errorSize, "the sound does not decode", got);
            return got;
        }
        // An upper bound on the frames this call can produce. The vector grows by that much and
        // then shrinks to what was made: room for 1100 stereo frames adds 2200 values, and if 1024
        // are made, 2048 stay.
        const int room = swr_get_out_samples(resampler.get(), frame->nb_samples);
        const std::size_t start = samples.size();
        samples.resize(start + static_cast<std::size_t>(room) * static_cast<std::size_t>(channels));
        // Taken after the resize, which may have moved the samples. One pointer is enough, since
        // the output is interleaved and so has a single plane.
        auto* target = reinterpret_cast<std::uint8_t*>(samples.data() + start);
        const int made =
            swr_convert(resampler.get(), &target, room,
                        const_cast<const std::uint8_t**>(frame->extended_data), frame->nb_samples);
        samples.resize(start + static_cast<std::size_t>(std::max(made, 0)) *
                                   static_cast<std::size_t>(channels));
        av_frame_unref(frame.get());
    }
    // AAC pads its last frame with silence; the stream's own length says where the sound ends,
    // and a loop that played the padding would click at every turn.
    const AVStream& source = *stream.format->streams[stream.index];
    // A stream that does not state its length is left untrimmed. Otherwise, if 98 frames of 1024
    // give 100352 samples a channel and the stream states 100000, a stereo sound is cut from
    // 200704 values to 200000.
    if (source.duration > 0) {
        const auto stated = static_cast<std::size_t>(
            av_rescale_q(source.duration, source.time_base, AVRational{1, codec.sample_rate}));
        samples.resize(std::min(samples.size(), stated * static_cast<std::size_t>(channels)));
    }
    if (samples.empty()) {
        describe(error, errorSize, "the sound is empty");
        return FAILED;
    }

    // Taken with malloc because freePcm gives it back with free; the vector's own memory could not
    // be handed over. The size is above zero, as an empty sound has been refused.
    auto* copy = static_cast<std::int16_t*>(std::malloc(samples.size() * sizeof(std::int16_t)));
    if (!copy)
        return FAILED;
    std::memcpy(copy, samples.data(), samples.size() * sizeof(std::int16_t));
    *out = {.samples = copy,
            .frames =
                static_cast<std::int64_t>(samples.size() / static_cast<std::size_t>(channels)),
            .channels = channels,
            .rate = codec.sample_rate};
    return 0;
}

// Clearing the struct leaves a null pointer behind, so a second call with the same struct frees
// nothing.
void freePcm(WtMediaPcm* pcm) {
    if (!pcm)
        return;
    std::free(pcm->samples);
    *pcm = {};
}

} // namespace

struct WtMediaVideo {
    Stream stream;
    Packet packet{av_packet_alloc()};
    Frame frame{av_frame_alloc()};
    std::unique_ptr<SwsContext, ScalerFreer> scaler;
    // The one picture buffer, written anew by nextFrame; this is why a picture lasts only until
    // the next call.
    std::vector<std::uint8_t> rgba;
    // With a time base of 1/12800 a tick lasts 0.078125 ms, so 512 ticks make 40 ms.
    double millisPerTick = 0;
    // Subtracted from each picture's time, so that a stream whose times begin above zero still
    // starts at 0 ms.
    std::int64_t startTicks = 0;
    double frameMillis = 0;
    double lastMillis = -1;
    bool draining = false;
};

namespace {

// Prepares the decoder, the timing and the buffer, but decodes no picture yet. Until the release
// at the end, `video` frees everything on an early return; afterwards the caller owns it and must
// pass it to closeVideo.
WtMediaVideo* openVideo(const char* path, WtMediaVideoInfo* info, char* error, int errorSize) {
    if (!path)
        return nullptr;
    auto video = std::unique_ptr<WtMediaVideo>(new (std::nothrow) WtMediaVideo);
    if (!video || !video->packet || !video->frame)
        return nullptr;
    if (openStream(path, AVMEDIA_TYPE_VIDEO, video->stream, error, errorSize) < 0)
        return nullptr;

    const AVFormatContext& format = *video->stream.format;
    const AVStream& stream = *format.streams[video->stream.index];
    const AVCodecContext& codec = *video->stream.codec;
    if (codec.width <= 0 || codec.height <= 0) {
        describe(error, errorSize, "the video has no size");
        return nullptr;
    }
    video->millisPerTick = av_q2d(stream.time_base) * 1000;
    video->startTicks = stream.start_time != AV_NOPTS_VALUE ? stream.start_time : 0;
    const AVRational rate = av_guess_frame_rate(video->stream.format.get(),
                                                format.streams[video->stream.index], nullptr);
    // A rate of 25/1 gives 40 ms a picture; where none can be guessed, 30 pictures a second are
    // assumed, about 33.3 ms each.
    video->frameMillis = rate.num > 0 && rate.den > 0 ? 1000 / av_q2d(rate) : 1000.0 / 30;
    // The cast makes the whole product a size_t, so a large picture does not overflow an int.
    video->rgba.resize(static_cast<std::size_t>(codec.width) * codec.height * 4);

    if (info) {
        // The stream's own length comes first, counted in its ticks, then the container's, counted
        // in microseconds: 2500000 becomes 2500 ms. If neither is told, 0 remains.
        double millis = 0;
        if (stream.duration > 0)
            millis = static_cast<double>(stream.duration) * video->millisPerTick;
        else if (format.duration > 0)
            millis = static_cast<double>(format.duration) * 1000 / AV_TIME_BASE;
        *info = {.width = codec.width,
                 .height = codec.height,
                 .millis = millis,
                 .frameMillis = video->frameMillis,
                 .hasAudio = av_find_best_stream(video->stream.format.get(), AVMEDIA_TYPE_AUDIO, -1,
                                                 -1, nullptr, 0) >= 0};
    }
    return video.release();
}

// Takes one frame from receive, converts it to RGBA and works out when it is due. At the end or on
// a fault `out` is left as it was.
int nextFrame(WtMediaVideo* video, WtMediaFrame* out) {
    if (!video || !out)
        return FAILED;
    const int got =
        receive(video->stream, video->packet.get(), video->frame.get(), video->draining);
    if (got != PICTURE)
        return got;

    AVFrame& frame = *video->frame;
    const AVCodecContext& codec = *video->stream.codec;
    // The old scaler is released first because FFmpeg either returns the same one, when nothing
    // has changed, or frees it and makes another. Had unique_ptr kept it, reset would free the
    // scaler just returned.
    video->scaler.reset(sws_getCachedContext(video->scaler.release(), frame.width, frame.height,
                                             static_cast<AVPixelFormat>(frame.format), codec.width,
                                             codec.height, AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr,
                                             nullptr, nullptr));
    if (!video->scaler)
        return FAILED;
    // RGBA is packed into a single plane, and the rows follow one another without padding.
    std::uint8_t* planes[4] = {video->rgba.data(), nullptr, nullptr, nullptr};
    int strides[4] = {codec.width * 4, 0, 0, 0};
    sws_scale(video->scaler.get(), frame.data, frame.linesize, 0, frame.height, planes, strides);

    // A picture without a time follows the one before it.
    const std::int64_t pts = frame.best_effort_timestamp;
    // With 0.078125 ms a tick and a start at 512, time 1536 is due at 80 ms; an untimed picture
    // after it, at 40 ms each, is due at 120.
    const double millis = pts != AV_NOPTS_VALUE
                              ? static_cast<double>(pts - video->startTicks) * video->millisPerTick
                              : video->lastMillis + video->frameMillis;
    // A picture from before the start is due at 0. The result is kept, as an untimed successor
    // counts on from it.
    video->lastMillis = std::max(millis, 0.0);
    av_frame_unref(video->frame.get());
    *out = {.rgba = video->rgba.data(),
            .width = codec.width,
            .height = codec.height,
            .millis = video->lastMillis};
    return PICTURE;
}

// Also frees the pixels, so the last picture handed out must no longer be in use.
void closeVideo(WtMediaVideo* video) {
    delete video;
}

// Lives as long as the module stays loaded, so the engine may keep the pointer but never frees it.
constexpr WtMediaApi API{
    .version = WT_MEDIA_VERSION,
    .decodeAudio = decodeAudio,
    .freePcm = freePcm,
    .openVideo = openVideo,
    .nextFrame = nextFrame,
    .closeVideo = closeVideo,
};

} // namespace

// Has C linkage and is visible, so that it can be looked up by its plain name. The log level set
// here holds for FFmpeg in the whole process.
extern "C" __attribute__((visibility("default"))) const WtMediaApi* wobbletrek_media_api() {
    // The engine reports what goes wrong itself, once, in its own words.
    av_log_set_level(AV_LOG_FATAL);
    return &API;
}
