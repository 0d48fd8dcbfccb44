#!/usr/bin/env bash
# A sweep on a real single-node Slurm: starts a private munged, slurmctld and slurmd
# from the distribution's packages (own key, socket, ports, state, spool, logs and PID
# files; nothing of the machine's own Slurm or munge is touched), submits a small
# sweep as a job array with its merge job, waits for both, and checks that the merged
# CSV is byte for byte the one of the same sweep run locally. Every daemon it started
# is stopped on the way out, whatever happens.
#   usage: tests/cluster/slurm_test.sh BUILD_DIR
set -euo pipefail

build="$(cd "${1:?usage: slurm_test.sh BUILD_DIR}" && pwd)"
sweep="$build/swarm-sweep"
batch="$build/swarm-batch"
export PATH="$PATH:/usr/sbin:/sbin"

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# The distribution names the daemons with a -wlm suffix behind an alternatives link.
find_program() {
  local name
  for name in "$@"; do
    if command -v "$name" >/dev/null 2>&1; then
      command -v "$name"
      return 0
    fi
  done
  return 1
}
missing=()
munged="$(find_program munged)" || missing+=(munge)
mungekey="$(find_program mungekey)" || missing+=(munge)
slurmctld="$(find_program slurmctld slurmctld-wlm)" || missing+=(slurmctld)
slurmd="$(find_program slurmd slurmd-wlm)" || missing+=(slurmd)
for client in sbatch squeue sinfo scontrol scancel; do
  command -v "$client" >/dev/null 2>&1 || { missing+=(slurm-client); break; }
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "SKIP: the Slurm test needs the packages slurm-wlm and munge (missing: ${missing[*]}); see scripts/packages.txt"
  exit 0
fi
[ "$(id -u)" -eq 0 ] || fail "the Slurm test starts slurmd, which needs root: run it as root"
[ -x "$sweep" ] && [ -x "$batch" ] || fail "build swarm-sweep and swarm-batch into $build first"

# The daemons run as root and read their files from here; no other user may write in it.
tmp="$(mktemp -d /tmp/swarm-slurm.XXXXXX)"
chmod 755 "$tmp"
mkdir -m 700 "$tmp/munge"  # key and seed: the daemon alone reads them
mkdir -m 755 "$tmp/socket" "$tmp/state" "$tmp/spool" "$tmp/log" "$tmp/run" "$tmp/sweeps"

stop_daemon() {  # PIDFILE NAME: TERM, a grace of ten seconds, then KILL
  local pidfile="$1" pid i
  [ -s "$pidfile" ] || return 0
  pid="$(cat "$pidfile")"
  [[ "$pid" =~ ^[0-9]+$ ]] || return 0
  kill -TERM "$pid" 2>/dev/null || return 0
  for ((i = 0; i < 100; i++)); do
    kill -0 "$pid" 2>/dev/null || return 0
    sleep 0.1
  done
  echo "slurm test: $2 ($pid) did not stop on TERM; killing it" >&2
  kill -KILL "$pid" 2>/dev/null || true
}
cleanup() {
  local status=$?
  set +e
  if [ -s "$tmp/run/slurmctld.pid" ] && kill -0 "$(cat "$tmp/run/slurmctld.pid")" 2>/dev/null; then
    # Jobs still queued or running are cancelled first, so that no job step outlives the test.
    scancel --quiet --user=root 2>/dev/null
    for ((i = 0; i < 50; i++)); do
      [ -z "$(squeue -h -o %i 2>/dev/null)" ] && break
      sleep 0.2
    done
  fi
  stop_daemon "$tmp/run/slurmd.pid" slurmd
  stop_daemon "$tmp/run/slurmctld.pid" slurmctld
  stop_daemon "$tmp/run/munged.pid" munged
  if [ "$status" -ne 0 ]; then
    for log in "$tmp"/log/*.log "$tmp"/sweeps/cluster/slurm-*.out; do
      [ -f "$log" ] && { echo "--- $log (last lines)"; tail -n 25 "$log"; }
    done >&2
  fi
  rm -rf "$tmp"
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# Two free ports next to each other, from a range the machine's own Slurm does not use.
port_free() { ! (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }
for ((try = 0; try < 50; try++)); do
  ctld_port=$((20000 + RANDOM % 20000))
  port_free "$ctld_port" && port_free $((ctld_port + 1)) && break
done
slurmd_port=$((ctld_port + 1))

# munge: a key of our own and a daemon on a socket of our own.
"$mungekey" --create --keyfile="$tmp/munge/munge.key" >/dev/null
chmod 600 "$tmp/munge/munge.key"
"$munged" --key-file="$tmp/munge/munge.key" --socket="$tmp/socket/munge.socket" \
  --pid-file="$tmp/run/munged.pid" --log-file="$tmp/log/munged.log" --seed-file="$tmp/munge/munged.seed" ||
  fail "munged did not start: $(tail -n 5 "$tmp/log/munged.log" 2>/dev/null)"

node="$(hostname -s)"
cpus="$(nproc)"
# A little under the machine's memory, so that slurmd never finds less than configured.
memory=$(($(awk '/^MemTotal:/ { print $2 }' /proc/meminfo) / 1024 * 9 / 10))
export SLURM_CONF="$tmp/slurm.conf"
cat >"$SLURM_CONF" <<CONF
ClusterName=swarmtest
SlurmctldHost=$node(127.0.0.1)
SlurmUser=root
SlurmdUser=root
SlurmctldPort=$ctld_port
SlurmdPort=$slurmd_port
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket=$tmp/socket/munge.socket
StateSaveLocation=$tmp/state
SlurmdSpoolDir=$tmp/spool
SlurmctldPidFile=$tmp/run/slurmctld.pid
SlurmdPidFile=$tmp/run/slurmd.pid
SlurmctldLogFile=$tmp/log/slurmctld.log
SlurmdLogFile=$tmp/log/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
JobCompType=jobcomp/none
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU
SchedulerType=sched/backfill
MpiDefault=none
ReturnToService=2
MailProg=/bin/true
MinJobAge=600
NodeName=$node NodeAddr=127.0.0.1 CPUs=$cpus RealMemory=$memory State=UNKNOWN
PartitionName=test Nodes=$node Default=YES MaxTime=INFINITE State=UP
CONF

"$slurmctld" -f "$SLURM_CONF" -i || fail "slurmctld did not start"
"$slurmd" -f "$SLURM_CONF" || fail "slurmd did not start"
for ((i = 0; i < 300; i++)); do
  state="$(sinfo -h -n "$node" -o %t 2>/dev/null || true)"
  [ "$state" = idle ] && break
  sleep 0.2
done
[ "$state" = idle ] || fail "the node did not come up (state '$state')"

# The same small sweep on the cluster and locally.
plan=(--batch "$batch" --seeds 1..3 --vary TrackBarRadius=20,60 --steps 40 --every 10)
submitted="$("$sweep" "${plan[@]}" --results "$tmp/sweeps/cluster" --slurm --submit --chunk 2 \
  --plot polarization 2>"$tmp/submit.err")" || fail "submission: $(cat "$tmp/submit.err") $submitted"
array_job="$(awk '/^array job/ { print $3 }' <<<"$submitted")"
merge_job="$(awk '/^merge job/ { print $3 }' <<<"$submitted")"
[[ "$array_job" =~ ^[0-9]+$ && "$merge_job" =~ ^[0-9]+$ ]] || fail "no job ids in: $submitted"
grep -q "(3 tasks)" <<<"$submitted" || fail "6 runs in chunks of 2 should be 3 tasks: $submitted"

"$sweep" "${plan[@]}" --results "$tmp/sweeps/local" -j 2 2>"$tmp/local.err" || fail "local sweep: $(cat "$tmp/local.err")"

for ((i = 0; i < 900; i++)); do
  [ -z "$(squeue -h -j "$array_job,$merge_job" -o %i 2>/dev/null)" ] && break
  sleep 0.2
done
for job in "$array_job" "$merge_job"; do
  states="$(scontrol -o show job "$job" | grep -o 'JobState=[A-Z_]*' | sort -u | tr '\n' ' ')"
  [ "$states" = "JobState=COMPLETED " ] || fail "job $job ended as: $states"
done
cmp "$tmp/sweeps/cluster/sweep.csv" "$tmp/sweeps/local/sweep.csv" ||
  fail "the merged CSV of the cluster differs from the local one"
[ -s "$tmp/sweeps/cluster/sweep.png" ] || fail "the merge job drew no plot"
echo "slurm test: array job $array_job (3 tasks) and merge job $merge_job gave the local sweep's CSV"
