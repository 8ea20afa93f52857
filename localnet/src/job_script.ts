// The program of every job and model image (busybox sh). It reads the job
// from its environment: JOB_MODE (inline, file, fail, unended or
// interleaved), JOB_ID, JOB_PAYLOAD, JOB_STEPS and JOB_STEP_MS, and prints
// JSON progress lines and one result line.
export const JOB_SCRIPT = `#!/bin/sh
mode="\${JOB_MODE:-inline}"
steps="\${JOB_STEPS:-5}"
step_ms="\${JOB_STEP_MS:-400}"
job="\${JOB_ID:-unknown}"
echo "{\\"status\\":\\"running\\",\\"message\\":\\"Loading $(cat /model)\\"}"
i=1
while [ "$i" -le "$steps" ]; do
  usleep $((step_ms * 1000))
  echo "{\\"status\\":\\"running\\",\\"progress\\":$((i * 100 / steps))}"
  i=$((i + 1))
done
case "$mode" in
  file)
    mkdir -p /result
    cp /assets/result.png /result/out.png
    printf '%s' "$JOB_PAYLOAD" > /result/payload.txt
    echo '{"status":"success","output_path":"/result/out.png"}'
    ;;
  fail)
    echo '{"status":"error","message":"The model ran out of memory","error":"OUT_OF_MEMORY"}'
    exit 3
    ;;
  unended)
    printf '%s' "{\\"status\\":\\"success\\",\\"output\\":\\"Generated text for $job\\"}"
    usleep $((step_ms * 1000))
    echo '{"status":"running","message":"Cleaning up"}'
    sleep 300
    ;;
  interleaved)
    printf '%s' '{"status":"success",'
    usleep $((step_ms * 1000))
    echo 'warning: the disk is slow' >&2
    usleep $((step_ms * 1000))
    echo "\\"output\\":\\"Generated text for $job\\"}"
    ;;
  *)
    echo "{\\"status\\":\\"success\\",\\"output\\":\\"Generated text for $job\\"}"
    ;;
esac
`;
