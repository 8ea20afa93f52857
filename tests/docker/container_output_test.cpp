// The container's output reader over a stream in memory: what happens when
// the monitor stops taking its items.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include <boost/asio/io_context.hpp>

#include "docker/engine/container_output_members.hpp"
#include "memory_stream.hpp"
#include "scripted_engine.hpp"

namespace docker {
template class basic_container_output<test_support::memory_stream>;
}  // namespace docker

namespace {

using namespace std::chrono_literals;
using memory_output = docker::basic_container_output<test_support::memory_stream>;

// A monitor that ends (at its deadline, say) while the reader waits for room
// in the full channel: closing the output ends the reader, which lets go of
// the output, and nothing is left waiting on the executor.
TEST(ContainerOutput, ClosingWhileTheReaderWaitsForRoomEndsTheReader) {
  std::string bytes;
  for (int i = 0; i < 200; ++i) bytes += docker_test::attach_frame("tick\n");
  boost::asio::io_context io;
  auto output = memory_output::start(
      io.get_executor(),
      test_support::memory_stream(docker::engine_executor(io.get_executor()), bytes, {}),
      boost::beast::flat_buffer());
  std::weak_ptr<memory_output> watch = output;

  io.poll();
  // Nobody took an item: the reader has filled the channel and waits.
  ASSERT_FALSE(io.stopped());
  ASSERT_FALSE(watch.expired());

  output->close();
  output.reset();
  io.run_for(5s);
  EXPECT_TRUE(io.stopped()) << "the reader still waits on the closed channel";
  EXPECT_TRUE(watch.expired());
}

}  // namespace
